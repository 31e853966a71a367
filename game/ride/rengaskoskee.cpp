/*
 * Reacts to what a bike's wheel touches. Collisions keep the ground contact flag, play the hard
 * landing effects, knock over gate pieces and report a catch by the chase car; a gate trigger also
 * stops the bike. The track number read at start decides whether hard landings shake packets off.
 */
#include "game/ride/rengaskoskee.h"

#include "engine/audio/AudioSourceComponent.h"
#include "engine/core/Engine.h"
#include "engine/core/RefFields.h"
#include "engine/core/Scene.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/Numbering.h"
#include "game/profile/ProfileKeys.h"
#include "game/profile/ProfileStore.h"
#include "game/ride/ChaseCatch.h"
#include "game/ride/MobileCarController.h"
#include "game/ride/RideNames.h"
#include "game/ride/TrackPieces.h"

namespace mopo {

namespace {
const Name kGateTag(ridenames::gateTag);
const Name kBike(ridenames::mopo);
const Name kDropPacket(ridenames::koskeenytrengas);

}  // namespace

const TypeInfo& rengaskoskee::staticType() {
  static const TypeInfo t =
      TypeBuilder<rengaskoskee>("rengaskoskee")
          .field("koskee", &rengaskoskee::koskee)
          .field("osulaskuri", &rengaskoskee::osulaskuri)
          .field("osutimer", &rengaskoskee::osutimer)
          .field("isfrontwheel", &rengaskoskee::isfrontwheel)
          .field("maa", &rengaskoskee::maa)
          .readonly("mopo", [](const rengaskoskee& r) { return Value(refName(r.mopo)); })
          .readonly("_rig", [](const rengaskoskee& r) { return Value(bool(r._rig)); })
          .readonly("_impact", [](const rengaskoskee& r) { return Value(bool(r._impact)); })
          .readonly("_srcImpact", [](const rengaskoskee& r) { return Value(bool(r._srcImpact)); })
          .build();
  return t;
}

void rengaskoskee::start() {
  _rig = gameObject().getComponent<Rigidbody2D>();
  if (auto* store = engine().services().get<ProfileStore>()) maa = store->getInt(keys::maa);
  // Looked up on the delivery track only; elsewhere the reference is left alone and the landing
  // code checks the track before using it.
  if (maa == kDeliveryTrack) mopo = scene().find(kBike);
}

void rengaskoskee::fixedUpdate() {
  if (osulaskuri == 1) {
    osutimer += 1;
    // A counter set to 1 is cleared in the 101st step, and the timer restarts from 0 for the next
    // hit.
    if (osutimer > 100) {
      osulaskuri = 0;
      osutimer = 0;
    }
  } else {
    // Nothing to count until the hit counter is set (a write by name wakes it).
    sleepSteps();
  }
}

void rengaskoskee::onCollisionEnter(const Collision2D& collision) {
  koskee = 1;

  // A hard front landing: thump and dust once per contact point.
  if (isfrontwheel == 1) {
    for (int i = 0; i < collision.pointCount; ++i) {
      // Measured at the wheel's own position, so every contact of one collision sees the same
      // speed. Without a body it is zero and nothing below runs.
      const Vec2 v = _rig ? _rig->getPointVelocity(gameObject().position().xy()) : Vec2{};
      // Only an upward speed above 2 counts: 2 is skipped, 2.1 goes on.
      if (v.y <= 2) continue;
      // A sound still playing is not started again, so several contacts in one landing do not
      // stack thumps.
      if (_srcImpact && _impactSound && !_srcImpact->isPlaying() && !_srcImpact->isPlayingOneShot())
        _srcImpact->playOneShot(*_impactSound);
      if (_impact) {
        _impact->gameObject().setPosition(Vec3(collision.points[0].x, collision.points[0].y, 0));
        _impact->play();
      }
      // Sent for each contact that passes the speed test, so a landing on two points sends it
      // twice.
      if (maa == kDeliveryTrack && mopo) mopo->send(kDropPacket);
    }
  }

  GameObject* other = collision.gameObject;
  if (!other) return;
  if (other->compareTag(kGateTag)) {
    if (auto* piece = other->getComponent<GatePiece>()) piece->koskee();
  }
  // Flips the bike's state first, then passes the catch on with the collision's body.
  if (isChaseCar(*other)) {
    // Caught by the police: a one-off event, so finding the bike here is fine.
    if (GameObject* bike = scene().find(kBike))
      if (auto* car = bike->getComponent<MobileCarController>()) car->_isFliped = true;
    caughtByWheel(scene(), collision.rigidbody);
  }
}

// Sets the flag again while contact lasts, so leaving one collider while still resting on another
// clears it only until the next stay call.
void rengaskoskee::onCollisionStay(const Collision2D&) { koskee = 1; }

void rengaskoskee::onCollisionExit(const Collision2D&) { koskee = 0; }

// Gates that are triggers arrive here instead of in onCollisionEnter, and the contact flag stays
// untouched. The dust appears at the gate piece, since a trigger gives no contact points.
void rengaskoskee::onTriggerEnter(Collider2D& other) {
  GameObject& piece = other.gameObject();
  if (!piece.compareTag(kGateTag)) return;
  if (auto* gate = piece.getComponent<GatePiece>()) gate->koskee();
  if (_impact) {
    _impact->gameObject().setPosition(piece.position());
    _impact->play();
  }
  // The bike stops dead at the gate.
  if (GameObject* parent = gameObject().parent()) {
    // The body stopped is the parent's, not the wheel's own; both its speed and its spin are
    // cleared.
    if (auto* body = parent->getComponent<Rigidbody2D>()) {
      body->setVelocity({0, 0});
      body->setAngularVelocity(0);
    }
  }
}

}  // namespace mopo
