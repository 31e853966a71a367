/*
 * Turns the contacts of a trigger collider into the bike's crash flag. The two contact callbacks
 * only set or clear _flip, and a gate piece that is touched is told so at once. lateUpdate then
 * hands _flip to the bike and may remove the component, so the copy has to come before the
 * removal.
 */
#include "game/ride/CarDieTrigger.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/RefFields.h"
#include "engine/physics/Collider2D.h"
#include "game/Numbering.h"
#include "game/profile/ProfileKeys.h"
#include "game/profile/ProfileStore.h"
#include "game/ride/MobileCarController.h"
#include "game/ride/RideNames.h"
#include "game/ride/TrackPieces.h"

namespace mopo {

namespace {
const Name kGround(ridenames::GroundTag);
const Name kGateTag(ridenames::gateTag);
}  // namespace

const TypeInfo& CarDieTrigger::staticType() {
  static const TypeInfo t =
      TypeBuilder<CarDieTrigger>("CarDieTrigger")
          .field("_flip", &CarDieTrigger::_flip)
          .field("maa", &CarDieTrigger::maa)
          .readonly("_carM", [](const CarDieTrigger& d) {
            return Value(refName(d._carM));
          })
          .build();
  return t;
}

void CarDieTrigger::start() {
  if (auto* store = engine().services().get<ProfileStore>()) maa = store->getInt(keys::maa);
}

void CarDieTrigger::lateUpdate() {
  // Writes false as well as true: while the component stays, leaving the ground also takes the
  // bike's flag back in the next late step.
  if (_carM) _carM->_isFliped = _flip;
  // Outside the online race the first ground touch is final: without the sensor the flag stays set.
  if (_flip && maa != kOnlineTrack) gameObject().removeComponent(*this);
}

void CarDieTrigger::onTriggerEnter(Collider2D& other) {
  GameObject& o = other.gameObject();
  if (o.compareTag(kGround)) _flip = true;
  if (o.compareTag(kGateTag))
    if (auto* piece = o.getComponent<GatePiece>()) piece->koskee();
}

void CarDieTrigger::onTriggerExit(Collider2D& other) {
  if (other.gameObject().compareTag(kGround)) _flip = false;
}

}  // namespace mopo
