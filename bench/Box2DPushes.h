#pragma once
// The force and torque Box2D keeps waiting for a body's next step, read for the bare copies that must
// be pushed as the game pushed its bodies. Box2D keeps both private; explicit instantiation is the one
// place where access is not checked, so a member pointer to each can be had there.
#include <box2d/box2d.h>

namespace mopo::bench {
namespace {

template <class Tag, typename Tag::type Member>
struct Expose {
  friend typename Tag::type member(Tag) { return Member; }
};
struct BodyForce {
  using type = b2Vec2 b2Body::*;
  friend type member(BodyForce);
};
struct BodyTorque {
  using type = float b2Body::*;
  friend type member(BodyTorque);
};
template struct Expose<BodyForce, &b2Body::m_force>;
template struct Expose<BodyTorque, &b2Body::m_torque>;

}  // namespace

inline b2Vec2 pendingForce(const b2Body& b) { return b.*member(BodyForce{}); }
inline float pendingTorque(const b2Body& b) { return b.*member(BodyTorque{}); }

}  // namespace mopo::bench
