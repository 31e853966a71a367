#pragma once
// A yes-or-no question laid over a screen before an action that cannot be undone. The panel is hidden
// and shown by moving it, like every panel; its "Yes" button runs the action, both buttons close it.
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiEvent.h"

namespace mopo {

class Confirmation : public Component {
  MOPO_COMPONENT(Confirmation)
 public:
  void Ask();    // shows the question
  void Close();  // hides it, nothing done
};

// The hidden panel `name` on `canvas`: a veil that takes every tap, the question, and the buttons "Yes"
// (captioned `yes`) and "No" (captioned `no`). The caller binds "Yes" to the action.
GameObject& makeConfirmPanel(GameObject& canvas, std::string name, std::string question, std::string yes,
                             std::string no = "Cancel");

// The panel's "Yes" button.
ui::Button& confirmYes(GameObject& panel);

// A confirmation for `op` on `target`, asked by a tap on `trigger`.
template <class T>
GameObject& confirmBefore(ui::Button& trigger, GameObject& canvas, std::string name, std::string question,
                          std::string yes, GameObject& target, void (T::*op)()) {
  GameObject& panel = makeConfirmPanel(canvas, std::move(name), std::move(question), std::move(yes));
  ui::bind(confirmYes(panel).onClick, target, op);
  ui::bind(trigger.onClick, panel, &Confirmation::Ask);
  return panel;
}

}  // namespace mopo
