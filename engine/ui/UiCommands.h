#pragma once
// Script commands that work the UI like a player's finger:
//   press OBJECT / release OBJECT / click OBJECT   prints {"click": OBJECT, "ok": true|false}
//   type OBJECT TEXT                                      types into an input field
//   ui-key KEY                                               a key press (SDL key name) for the focused field
namespace mopo {
class ScriptRunner;
}

namespace mopo::ui {

class UiInput;

void addUiCommands(ScriptRunner& runner, UiInput& input);

}  // namespace mopo::ui
