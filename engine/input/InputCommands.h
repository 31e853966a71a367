#pragma once
// Script commands for the keyboard, so headless runs can ride the bike:
//   key NAME down|up      e.g. "key Right down", "key Escape up" (SDL key names)
//   axis [NAME]           prints an axis's value and raw value (default "Vertical")
// The key takes effect at the start of the next frame, as a real key press would.
namespace mopo {

class Input;
class ScriptRunner;

void addInputCommands(ScriptRunner& runner, Input& input);

}  // namespace mopo
