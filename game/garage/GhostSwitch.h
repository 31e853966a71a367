#pragma once
// The bike menu's switch for the ghosts of best runs: its button's caption says "GHOSTS ON" or
// "GHOSTS OFF", and a press flips the profile integer "ghostsoff" (absent: on).
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace mopo {

namespace ui {
class Text;
}

class GhostSwitch : public Component {
  MOPO_COMPONENT(GhostSwitch)
 public:
  Ref<ui::Text> caption;  // scene value: the button's text

  void start() override;
  void vaihdaghost();  // flips the switch

 private:
  void show();
};

}  // namespace mopo
