#pragma once
// Scripted headless runs: one command a line, one JSON object printed per line for each read or error.
//
//   load SCENE            scene by index or name
//   frames N [DT]         advance N frames of DT seconds each (default 1/60), N at most kMaxFrames
//   seconds S             advance S seconds of frames (at most kMaxFrames of them)
//   get OBJECT.COMPONENT.FIELD
//   set OBJECT.COMPONENT.FIELD VALUE
//   send OBJECT OPERATION [int|float|text VALUE]
//   object NAME           position, rotation, active state
//   objects [PREFIX]      one line per object (whose name starts with PREFIX): name, path, active, position
//   timescale S           set the time scale, 0..kMaxTimeScale
//   quit
// Other layers add their own commands (UI presses, keys, the profile, screenshots) with addCommand.
// Errors from run() carry the script's line number; a line that is not UTF-8 is an error, never echoed.
#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Time.h"

namespace mopo {

class Engine;
class GameObject;
class Scene;

class ScriptRunner {
 public:
  // A command gets its words after the command name and prints through the runner.
  using Command = std::function<void(ScriptRunner&, const std::vector<std::string>& args)>;

  // One command advances at most this many frames (over 4.5 hours of game time at 60 a second).
  static constexpr int kMaxFrames = 1'000'000;

  ScriptRunner(Engine& engine, std::ostream& out);

  void addCommand(std::string name, Command command);
  // Runs every line of the stream; stops early on "quit" or when the engine asks to quit.
  void run(std::istream& in);
  bool runLine(const std::string& line);  // false once the script should stop

  Engine& engine() { return engine_; }
  void print(const nlohmann::json& j);
  void error(const std::string& message);
  void advanceFrames(int count, float dt);

  // Any object by name, inactive ones included (scripts inspect hidden panels too).
  GameObject* findObject(const std::string& name) const;

  static std::vector<std::string> split(const std::string& line);

 private:
  void addBuiltins();

  Engine& engine_;
  std::ostream& out_;
  std::map<std::string, Command> commands_;
  bool stop_ = false;
  int line_ = 0;  // the line run() is on; 0 outside run()
};

// A field value as JSON.
nlohmann::json toJson(const struct Vec3& v);

}  // namespace mopo
