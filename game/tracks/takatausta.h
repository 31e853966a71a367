#pragma once
// A leapfrogging scenery mover: once the bike is erotus2 past myx, the mover jumps to erotus ahead of
// newplace, so two movers of one strip keep swapping places in front of the bike.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/ride/TrackPieces.h"

namespace mopo {

class GameObject;

class takatausta : public Component, public FollowsBike {
  MOPO_COMPONENT(takatausta)
 public:
  Ref<GameObject> mopo;      // the bike
  float erotus = 100.f;      // how far ahead of newplace the mover jumps
  float erotus2 = 30.f;      // how far the bike must be past myx before the jump
  int ready = 0;             // 1 once armed
  Ref<GameObject> newplace;  // scene value: the object to jump ahead of
  Ref<GameObject> myx;       // scene value: the object the bike must pass

  // The bike to follow: mopo, then ready.
  void followBike(GameObject& bike) override;

  void start() override;
  void update() override;
};

}  // namespace mopo
