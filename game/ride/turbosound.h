#pragma once
// The turbo whistle: pitch and volume climb over 100 physics steps of held throttle and drop back at
// once when it is released.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace mopo {

class AudioSourceComponent;
class MobileCarController;

class turbosound : public Component {
  MOPO_COMPONENT(turbosound)
 public:
  int moponumero = 0;  // scene value, read by nothing
  int toimii = 0;      // sound enabled; 1 from start
  float pitch = 0;     // last pitch written
  float volume = 0;    // last volume written
  Ref<GameObject> kaasupolin;  // the bike "mopo", found 1 s after start
  Ref<GameObject> turboneedle, turboneedle3d, sound3;  // scene values, read by nothing
  int laskuri = 0;  // throttle-hold counter, 0..100
  int ready = 0;    // 1 once the bike has been found

  void start() override;
  void fixedUpdate() override;
  // Searches for the bike again.
  void resettt();
  Routine findparts();

 private:
  Ref<AudioSourceComponent> src_;
  Ref<MobileCarController> car_;
};

}  // namespace mopo
