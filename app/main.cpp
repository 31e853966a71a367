// The game: parses flags, wires the services into the engine, and runs the frame loop (real time in a
// window, or headless with fixed frames, optionally driven by a script).
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>

#include "app/Options.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/script/ScriptRunner.h"
#include "game/profile/ProfileCommands.h"
#include "game/profile/ProfileStore.h"
#include "scenes/Scenes.h"

namespace {

std::uint64_t chooseSeed(const mopo::Options& o) {
  if (o.seed) return *o.seed;
  // Headless runs repeat exactly; a player's runs differ from launch to launch.
  if (o.headless || o.script || o.screenshot) return 1;
  return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

bool loadFirstScene(mopo::Engine& engine, const std::string& scene) {
  if (scene.empty()) return engine.loadSceneNow(0);
  if (auto index = engine.sceneIndex(scene)) return engine.loadSceneNow(*index);
  char* end = nullptr;
  long n = std::strtol(scene.c_str(), &end, 10);
  if (end && *end == '\0') return engine.loadSceneNow(static_cast<int>(n));
  mopo::log::error("no scene " + scene);
  return false;
}

int runScript(mopo::Engine& engine, mopo::ProfileStore& profile, const std::string& path) {
  mopo::ScriptRunner runner(engine, std::cout);
  mopo::addProfileCommands(runner, profile);
  if (path == "-") {
    runner.run(std::cin);
    return 0;
  }
  std::ifstream file(path);
  if (!file) {
    mopo::log::error("cannot read script " + path);
    return 1;
  }
  runner.run(file);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  std::optional<mopo::Options> options = mopo::parseOptions(argc, argv, error);
  if (!options) {
    std::fprintf(stderr, "mopo: %s\n%s", error.c_str(), mopo::usageText());
    return 2;
  }
  if (options->help) {
    std::fputs(mopo::usageText(), stdout);
    return 0;
  }
  if (!options->logFile.empty() && !mopo::log::toFile(options->logFile)) {
    std::fprintf(stderr, "mopo: cannot write the log to %s\n", options->logFile.c_str());
    return 2;
  }

  std::unique_ptr<mopo::ProfileStore> profile =
      mopo::ProfileStore::open(options->profilePath.empty() ? mopo::defaultProfilePath() : options->profilePath);

  mopo::Engine engine(mopo::EngineConfig{chooseSeed(*options)});
  engine.services().provide(profile.get());
  engine.addEndOfFrameHook([&] { profile->commitFrame(); });
  mopo::registerScenes(engine);
  if (!loadFirstScene(engine, options->scene)) return 1;

  int status = 0;
  if (options->script) {
    status = runScript(engine, *profile, *options->script);
  } else {
    long frames = options->frames.value_or(options->headless ? 600 : -1);
    for (long i = 0; (frames < 0 || i < frames) && !engine.quitRequested(); ++i) engine.frame(1.f / 60.f);
  }
  profile->save();
  return status;
}
