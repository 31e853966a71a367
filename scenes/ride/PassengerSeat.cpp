/*
 * Reparents its own object to the bike once, at start, and places it relative to the rider; no
 * per-frame work follows.
 */
#include "scenes/ride/PassengerSeat.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/ride/RideNames.h"

namespace mopo {

const TypeInfo& PassengerSeat::staticType() {
  static const TypeInfo t =
      TypeBuilder<PassengerSeat>("PassengerSeat").field("behindRider", &PassengerSeat::behindRider).build();
  return t;
}

void PassengerSeat::start() {
  GameObject* bike = scene().find(ridenames::mopo);
  if (!bike) return;  // no bike on this track (online, or numbers above 999)
  GameObject* rider = bike->findChild(ridenames::Driver);
  // Without a rider the hip counts as (0, 0), so the offset is taken from the bike's origin.
  const Vec3 hip = rider ? rider->localPosition() : Vec3{};
  // Parent first: the local position and angles below are meant in the bike's frame.
  gameObject().setParent(bike, false);
  gameObject().setLocalPosition({hip.x + behindRider.x, hip.y + behindRider.y, 0});
  gameObject().setLocalEulerAngles({});
}

}  // namespace mopo
