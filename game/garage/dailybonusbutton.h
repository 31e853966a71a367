#pragma once
// One day of the daily bonus calendar ("daybutton1" to "daybutton8"). While it is the day to press it
// swells and shrinks; pressing it pays its coins into both balances, closes the calendar and plays the
// coin sounds through "Main Camera".
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace mopo {

namespace ui {
class Text;
}
class Animation;
class ProfileStore;

class dailybonusbutton : public Component {
  MOPO_COMPONENT(dailybonusbutton)
 public:
  int newcoins = 10000;  // scene value: coins paid
  int newcoins2 = 3;     // scene value: second-balance coins paid
  int coins = 0;         // the new balances of the last press
  int coins2 = 0;
  int toimii = 0;  // 1 while this is the button to press

  // Bound to the button's click.
  void clickmee();
  // The coin sound sequence, started by name on a press.
  Routine soitacoinssit();

  void start() override;
  void fixedUpdate() override;

 private:
  ProfileStore* profile_ = nullptr;
  Ref<GameObject> menu_;
  Ref<ui::Text> coinsLabel_;
  Ref<ui::Text> coins2Label_;
  Ref<Animation> coinsAnimation_;
  Ref<GameObject> mainCamera_;
};

}  // namespace mopo
