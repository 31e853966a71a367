/*
 * Lets scripts drive the UI: press, release and click act on a named object through UiInput,
 * "type" goes straight to an InputField, and "ui-key" sends a key stroke through UiInput. Bad
 * arguments and unknown names end in a script error before anything is touched.
 */
#include "engine/ui/UiCommands.h"

#include <SDL2/SDL_keyboard.h>

#include "engine/script/ScriptRunner.h"
#include "engine/ui/InputField.h"
#include "engine/ui/UiInput.h"

namespace mopo::ui {
namespace {

using Words = std::vector<std::string>;

void addPointerCommand(ScriptRunner& runner, UiInput& input, const std::string& name,
                       bool (UiInput::*action)(GameObject&)) {
  // The name and action are copied into the command, but input is held by reference and must
  // outlive it.
  runner.addCommand(name, [&input, name, action](ScriptRunner& r, const Words& a) {
    if (a.size() != 1) return r.error("usage: " + name + " OBJECT");
    GameObject* o = r.findObject(a[0]);
    if (!o) return r.error("no object " + a[0]);
    r.print({{name, a[0]}, {"ok", (input.*action)(*o)}});
  });
}

}  // namespace

void addUiCommands(ScriptRunner& runner, UiInput& input) {
  addPointerCommand(runner, input, "press", &UiInput::pressElement);
  addPointerCommand(runner, input, "release", &UiInput::releaseElement);
  addPointerCommand(runner, input, "click", &UiInput::clickElement);

  runner.addCommand("type", [](ScriptRunner& r, const Words& a) {
    if (a.size() < 2) return r.error("usage: type OBJECT TEXT");
    GameObject* o = r.findObject(a[0]);
    InputField* field = o ? o->getComponent<InputField>() : nullptr;
    if (!field) return r.error("no input field " + a[0]);
    std::string text;
    for (std::size_t i = 1; i < a.size(); ++i) text += (i > 1 ? " " : "") + a[i];
    field->typeText(text);
  });

  runner.addCommand("ui-key", [&input](ScriptRunner& r, const Words& a) {
    if (a.size() != 1) return r.error("usage: ui-key KEY");
    // Takes SDL's key names, such as "Return" or "Backspace".
    SDL_Keycode key = SDL_GetKeyFromName(a[0].c_str());
    if (key == SDLK_UNKNOWN) return r.error("unknown key " + a[0]);
    // Down comes before up to make one full stroke, then process() runs within the command.
    input.key(key, true);
    input.key(key, false);
    input.process();
  });
}

}  // namespace mopo::ui
