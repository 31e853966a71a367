#pragma once
// The pause panel of a riding scene: pause, continue, restart and back to the garage. The panel is
// this component's own object, shown and hidden by moving it (Panels.h). No state, nothing at start.
//
// Local play: the pause holds the bike still (its body frozen) while game time runs on. The online
// forms (showmenuonline, continuegameonline, restarttrackonline, gotogarageonline, poisnyt) join with
// the online scenes; they share showPanel/hidePanel, resumeTime and bank below.
#include "engine/core/Component.h"

namespace mopo {

class GameObject;

class pausemenu : public Component {
  MOPO_COMPONENT(pausemenu)
 public:
  void showmenu();      // freeze the bike "mopo", show the panel
  void continuegame();  // clear every constraint of the bike, time scale 1, hide the panel
  void restarttrack();  // time scale 1, bank the run, load the riding scene again
  void gotogarage();    // time scale 1, bank the run, load the garage

 private:
  GameObject* localBike() const;  // "mopo"; one warning when the scene has none
  void resumeTime();
  static void bank(GameObject* bike);  // tallennarahat on the bike's controller
};

}  // namespace mopo
