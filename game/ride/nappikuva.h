#pragma once
// An on-screen pedal (throttle or brake): shows its pressed picture while held and passes the pedal
// state to the bike as its vertical input. The pedal's press and release are bound to pohjassa and
// eipohjassa in the riding scene.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace mopo {

namespace ui {
class Image;
}

class nappikuva : public Component {
  MOPO_COMPONENT(nappikuva)
 public:
  std::string omakuva1;      // scene value: picture when released
  std::string omakuvaiso;    // scene value: picture while pressed
  Ref<ui::Image> mina;       // scene value: the image whose picture changes
  Ref<GameObject> mopo;      // the bike; set by the bike's start
  int onkojarru = 0;         // scene value: 1 brake, 0 throttle
  int onkopohjassa = 0;      // 1 while held
  Ref<GameObject> kaasunappi;  // scene value, brake pedal only: the throttle pedal

  void pohjassa();    // pressed
  void eipohjassa();  // released

 private:
  void send(int input);
};

}  // namespace mopo
