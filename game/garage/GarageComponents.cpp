/*
 * Gathers the type descriptions of the garage's components into a single list. The list is built
 * on the first call and the same one is handed out by reference from then on.
 */
#include "game/garage/GarageComponents.h"

#include "engine/core/TypeInfo.h"
#include "game/garage/Clock.h"
#include "game/garage/FPSDisplay.h"
#include "game/garage/GhostSwitch.h"
#include "game/garage/IgnoreUiRaycastWhenInactive.h"
#include "game/garage/ScreenSize.h"
#include "game/garage/buyparts.h"
#include "game/garage/dailybonus.h"
#include "game/garage/dailybonusbutton.h"
#include "game/garage/daystounlock.h"
#include "game/garage/garagemenu.h"
#include "game/garage/levelbutton.h"
#include "game/garage/musat.h"
#include "game/garage/mutesound.h"
#include "game/garage/selectbike.h"
#include "game/garage/trackselectia.h"
#include "game/garage/unlocklevelia.h"
#include "game/tracks/bikelogic.h"
#include "game/tracks/tutorial.h"

namespace mopo {

const std::vector<const TypeInfo*>& garageComponentTypes() {
  // Being local to the function, the list is filled when first asked for and not while the
  // program's globals are being set up. It holds bare addresses, so each staticType must return an
  // object that lives on. A new component has to be entered here by hand.
  static const std::vector<const TypeInfo*> types = {
      &dailybonus::staticType(),
      &dailybonusbutton::staticType(),
      &Clock::staticType(),
      &garagemenu::staticType(),
      &bikelogic::staticType(),
      &tutorial::staticType(),
      &selectbike::staticType(),
      &daystounlock::staticType(),
      &buyparts::staticType(),
      &levelbutton::staticType(),
      &unlocklevelia::staticType(),
      &trackselectia::staticType(),
      &musat::staticType(),
      &mutesound::staticType(),
      &ScreenSize::staticType(),
      &FPSDisplay::staticType(),
      &IgnoreUiRaycastWhenInactive::staticType(),
      &GhostSwitch::staticType(),
  };
  return types;
}

}  // namespace mopo
