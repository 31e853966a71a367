#include "game/ride/DeliveryRun.h"

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/ride/TrackPieces.h"

namespace mopo {

namespace {

constexpr int kLossesToCrash = 4;

// A thrown packet leaves with the barrow's speed plus a hop up and back, turning over as it goes.
constexpr Vec2 kThrowHop{-1.5f, 4.5f};
constexpr float kThrowSpin = 240.f;  // degrees per second
constexpr float kPacketMass = 0.3f;

}  // namespace

PacketLanding hardLanding(PacketCounters c) {
  PacketLanding l;
  if (c.ready != 1 || c.tippuijuuri != 0) return l;
  // The cool-down starts with the throw, so the other contact points of this landing throw nothing.
  c.tippuijuuri = 1;
  c.tomahdykset += 1;
  l.thrown = true;
  if (c.tomahdykset >= kLossesToCrash) {
    c.ready = 0;
    l.lastLoss = true;
  }
  return l;
}

bool throwFirstPacket(GameObject* holder) {
  GameObject* packet = holder && holder->childCount() > 0 ? holder->child(0) : nullptr;
  if (!packet) return false;
  const Rigidbody2D* barrow = holder->getComponentInParent<Rigidbody2D>();
  const Vec2 carried = barrow ? barrow->getPointVelocity(packet->position().xy()) : Vec2{};
  if (auto* p = packet->getComponent<CarriedPacket>()) p->markThrown();
  packet->setParent(nullptr, true);
  auto& body = packet->addComponent<Rigidbody2D>();
  const SpriteRenderer* picture = packet->getComponent<SpriteRenderer>();
  packet->addComponent<BoxCollider2D>(picture ? picture->size() : Vec2{1, 1});
  body.setMass(kPacketMass);
  body.setVelocity(carried + kThrowHop);
  body.setAngularVelocity(kThrowSpin);
  return true;
}

}  // namespace mopo
