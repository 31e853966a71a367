#pragma once
// A keyboard shortcut for a UI element: while the action's keys are held, the element is held down as
// if a finger were on it (press on key down, release and click on key up). So the keyboard drives
// the same button events as touch, and two shortcuts can hold two buttons at once.
// A shortcut can give way to another button (one on a panel that opens with this key): while a finger
// could press that button (it is active, on screen and not covered), the key presses nothing here and
// is left to that button's own shortcut.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/input/Input.h"

namespace mopo::ui {

class KeyShortcut : public Component {
  MOPO_COMPONENT(KeyShortcut)
 public:
  KeyShortcut() = default;
  explicit KeyShortcut(Action a) : action(a) {}

  Action action = Action::Throttle;
  Ref<GameObject> givesWayTo;

  void start() override;
  void onDestroy() override;

 private:
  friend class UiInput;
  bool holding_ = false;  // the helper finger is down on the element
};

}  // namespace mopo::ui
