#pragma once
// One stage button of "bikemenu": child `mynumber` of "partsparent" + (`mytype` + 1). Pressing it fits
// that stage to the slot of the bike on show ("part" + slot + "inuse" + bike), rebuilds the preview
// through `bikelogic` on "bikemenu" and has "sound1" play the drill (`soitadrill`).
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/tracks/PartStageButton.h"

namespace mopo {

namespace ui {
class Button;
}
class ProfileStore;
class bikelogic;

class buyparts : public Component, public PartStageButton {
  MOPO_COMPONENT(buyparts)
 public:
  int mytype = 0;      // scene value: slot 0 exhaust, 1 engine, 2 tyres, 3 rims, 4 brakes
  int mynumber = 0;    // scene value: the stage, 0 to 4
  int moponumero = 0;  // the bike whose parts this button fits; follows the preview

  // The preview refresh: `moponumero` follows the bike on show, then checkmee.
  void fitsBike(int bike) override;
  void checkmee();
  // Bound to the button's click.
  void clickmee();

  void start() override;

 private:
  ProfileStore* profile_ = nullptr;
  Ref<ui::Button> button_;
  Ref<bikelogic> bikelogic_;
  Ref<GameObject> sound1_;
};

}  // namespace mopo
