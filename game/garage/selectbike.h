#pragma once
// A bike button of "bikemenu". Pressing it makes its bike the chosen one: stored under "mopo", the play
// button switched on, and the garage preview (`bikelogic` on "bikemenu") rebuilt for that bike.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace mopo {

namespace ui {
class Button;
}
class ProfileStore;
class bikelogic;

class selectbike : public Component {
  MOPO_COMPONENT(selectbike)
 public:
  int bikenumber = 0;  // scene value: the bike this button chooses

  // Bound to the button's click.
  void clickmee();

  void start() override;

 private:
  ProfileStore* profile_ = nullptr;
  Ref<ui::Button> toplay_;
  Ref<bikelogic> bikelogic_;
};

}  // namespace mopo
