#pragma once
// The rider's crash sensor, on the bike's trigger child "DieCollider": touching "Ground" sets the bike's
// crash flag. Outside the online race the first touch is final (the sensor removes itself).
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
  void update() override;
  void onTriggerEnter(Collider2D& other) override;
  void onTriggerExit(Collider2D& other) override;
};

}  // namespace mopo
