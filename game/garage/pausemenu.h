#pragma once
// The pause panel of a riding scene: pause, continue, restart and back to the garage. The panel is
// this component's own object, shown and hidden by moving it (Panels.h). No state, nothing at start.
//
// Local play: the pause holds the bike still (its body frozen) while game time runs on. Online the
// panel only shows and hides, the ride goes on underneath, and the operations reach the rider's bike
// through the camera (the bike there is named after the rider, not "mopo").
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

  void showmenuonline();      // show the panel
  void continuegameonline();  // time scale 1, hide the panel
  void restarttrackonline();  // time scale 1, the followed bike back to the start, hide "voittopanel"
  void gotogarageonline();    // time scale 1, bank the followed bike's run, leave the room for the lobby
  Routine poisnyt();          // 4 s, then the lobby

 private:
  GameObject* localBike() const;  // "mopo"; one warning when the scene has none
  GameObject* followedBike() const;  // the bike "Main Camera" follows, or null
  void resumeTime();
  static void bank(GameObject* bike);  // tallennarahat on the bike's controller
};

}  // namespace mopo
