#pragma once
// The operations the garage's buttons call: opening and closing the panels, filling a page of track
// buttons, naming the player, starting a run, the reset and the money button. Panels are shown and
// hidden by moving them (Panels.h). Nothing happens at start; the panels are found the first time a
// button needs them.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace mopo {

class ProfileStore;

class garagemenu : public Component {
  MOPO_COMPONENT(garagemenu)
 public:
  // Scene value: the object whose first 30 children are the page's track buttons (`levelbutton`).
  Ref<GameObject> contentlevel;

  void tolevelmenu();
  void levelmenupois();
  void tolevelmenu2();   // tracks 0-29
  void tolevelmenu2b();  // 30-59
  void tolevelmenu2c();  // 60-89
  void tolevelmenu2d();  // 90-119
  void tolevelmenu2e();  // 120-149
  void tolevelmenu2f();  // 150-179
  void levelmenupois2();
  void pyoramenupois();
  void toshopmenu();
  void shopmenupois();
  void torankings();
  void rankingpois();
  void opennamemenu();
  void namemenupois();
  void toplay();
  void togarage();
  void lobbyyn();
  void deleteall();
  void rahanappi();
  Routine poisnyt();

  // Names of 3 to 15 characters (letters counted as characters, not bytes) are accepted.
  static bool nameLengthOk(const std::string& name);

 private:
  GameObject* panel(const char* name);
  void fillPage(int first);
  ProfileStore* profile();
};

}  // namespace mopo
