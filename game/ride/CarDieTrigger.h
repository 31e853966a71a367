#pragma once
// The rider's crash sensor, on the bike's trigger child "DieCollider": touching "Ground" sets the bike's
// crash flag. Outside the online race the first touch is final (the sensor removes itself).
//
// The flag is written in the late frame step, after every frame step: the bike's frame step always sees
// the flag as the sensor left it a frame earlier, and a crash flag that a police catch or a packet loss
// set is seen before the sensor writes over it, whichever of the two was added first.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace mopo {

class MobileCarController;

class CarDieTrigger : public Component {
  MOPO_COMPONENT(CarDieTrigger)
 public:
  Ref<MobileCarController> _carM;  // scene value: the bike whose crash flag this drives
  bool _flip = false;              // the sensor touches ground
  int maa = 0;                     // track number, read at start

  void start() override;
  void lateUpdate() override;  // the crash flag, every frame
  void onTriggerEnter(Collider2D& other) override;
  void onTriggerExit(Collider2D& other) override;
};

}  // namespace mopo
