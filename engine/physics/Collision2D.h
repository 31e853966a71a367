#pragma once
// What a component hears about a touching pair, seen from its own side.
#include <array>

#include "engine/core/Math.h"

namespace mopo {

class Collider2D;
class GameObject;
class Rigidbody2D;

struct Collision2D {
  Collider2D* collider = nullptr;     // the other collider
  GameObject* gameObject = nullptr;   // the other collider's object
  // The other collider's body; null when it has no Rigidbody2D and sits on a static body of its own.
  Rigidbody2D* rigidbody = nullptr;
  Collider2D* ownCollider = nullptr;  // this side's collider
  Rigidbody2D* ownRigidbody = nullptr;

  // World contact points (none on exit).
  std::array<Vec2, 2> points{};
  int pointCount = 0;
  // Unit normal pointing from the other collider toward this one (up for a wheel resting on ground).
  Vec2 normal;
  // The other side's velocity minus this side's, at the first contact point (at the bodies' origins
  // when there is no point). Its length is the impact speed on enter.
  Vec2 relativeVelocity;
};

}  // namespace mopo
