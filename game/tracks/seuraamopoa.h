#pragma once
// Keeps its object on a bike: exactly on it, or above and behind it for a name label (isname 1).
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/ride/TrackPieces.h"

namespace mopo {

class GameObject;

class seuraamopoa : public Component, public FollowsBike {
  MOPO_COMPONENT(seuraamopoa)
 public:
  int ready = 0;         // 1 once there is a bike to follow
  Ref<GameObject> mopo;  // the bike followed
  int isname = 0;        // scene value: 1 for a name label, 0 to sit exactly on the bike

  // The bike to follow: mopo, then ready.
  void followBike(GameObject& bike) override;

  void start() override;
  void update() override;
};

}  // namespace mopo
