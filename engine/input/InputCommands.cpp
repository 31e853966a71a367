/*
 * Adds two script commands, one that feeds key changes to an Input and one that prints an axis;
 * both keep a reference to that Input, so it must outlive their use.
 */
#include "engine/input/InputCommands.h"

#include "engine/input/Input.h"
#include "engine/script/ScriptRunner.h"

namespace mopo {

void addInputCommands(ScriptRunner& runner, Input& input) {
  runner.addCommand("key", [&input](ScriptRunner& r, const std::vector<std::string>& a) {
    if (a.size() != 2 || (a[1] != "down" && a[1] != "up")) return r.error("usage: key NAME down|up");
    KeyCode key = keyFromName(a[0]);
    if (key == kUnknownKey) return r.error("unknown key: " + a[0]);
    input.setKey(key, a[1] == "down");
  });
  runner.addCommand("axis", [&input](ScriptRunner& r, const std::vector<std::string>& a) {
    if (a.size() > 1) return r.error("usage: axis [NAME]");
    const std::string name = a.empty() ? "Vertical" : a[0];
    // findAxis rather than axis, so a wrong name gives only the script error below and no logged
    // warning.
    AxisId id = input.findAxis(Name(name));
    if (!id.valid()) return r.error("unknown axis: " + name);
    r.print({{"axis", name}, {"value", input.value(id)}, {"raw", input.rawValue(id)}});
  });
}

}  // namespace mopo
