// The packet pieces of the bike's controller, used on the delivery track only: arming the mode,
// throwing one packet out of the wheelbarrow per hard landing, and the crash after the fourth loss.
// The cool-down between throws is counted in the physics step (MobileCarController.cpp).
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/ride/MobileCarController.h"
#include "game/ride/TrackPieces.h"

namespace mopo {
namespace {

const Name kPacketHolder("pakettipohja2");
const Name kPacketDeath("pakettikuolee");
constexpr int kLossesToCrash = 4;

// A thrown packet leaves with the barrow's speed plus a hop up and back, turning over as it goes.
constexpr Vec2 kThrowHop{-1.5f, 4.5f};
constexpr float kThrowSpin = 240.f;  // degrees per second
constexpr float kPacketMass = 0.3f;

}  // namespace

Routine MobileCarController::otakohdemaahan() {
  co_await wait(0.2f);
  pakettiparent = scene().find(kPacketHolder);
  if (!pakettiparent) log::warning("delivery track has no pakettipohja2");
  co_await wait(1.f);
  ready = 1;
}

void MobileCarController::koskeenytrengas() {
  // 1. Only while armed, and once per cool-down.
  if (ready != 1 || tippuijuuri != 0) return;

  // 2. The cool-down starts with the throw, so the other contact points of this landing throw nothing.
  tippuijuuri = 1;
  tomahdykset += 1;

  // 3. The first packet still in the barrow falls free and starts fading.
  GameObject* holder = pakettiparent.get();
  GameObject* packet = holder && holder->childCount() > 0 ? holder->child(0) : nullptr;
  if (packet) {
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
  } else {
    log::warning("no packet left in the barrow to throw out");
  }

  // 4. The fourth loss ends the run a second later.
  if (tomahdykset >= kLossesToCrash) {
    ready = 0;
    gameObject().send(kPacketDeath);
  }
}

Routine MobileCarController::pakettikuolee() {
  co_await wait(1.f);
  _isFliped = true;
}

}  // namespace mopo
