// The game: parses flags, builds the runtime, and runs the frame loop: in real time in a window, or
// headless with fixed frames, optionally driven by a script or ending in a screenshot.
#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include <nlohmann/json.hpp>
#include <thread>

#include "app/Options.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/InputCommands.h"
#include "engine/net/rooms/RoomCommands.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/PictureDiskCache.h"
#include "engine/render/Screen.h"
#include "engine/render/Renderer.h"
#include "engine/render/RunLoop.h"
#include "engine/render/WindowBackend.h"
#include "engine/render/Window.h"
#include "engine/script/ScriptRunner.h"
#include "engine/ui/UiCommands.h"
#include "game/profile/ProfileCommands.h"
#include "game/profile/ProfileStore.h"
#include "game/ride/Replay.h"
#include "game/ride/RideNames.h"
#include "game/ride/RunTape.h"
#include "scenes/GameRuntime.h"
#include "scenes/ride/ReplayRun.h"
#include "scenes/tracks/TrackMap.h"
#include "scenes/RecordCheck.h"
#include "services/backend/EmbeddedBackend.h"
#include "services/rooms/RoomService.h"

namespace {

using mopo::GameRuntime;
using mopo::Options;

std::uint64_t chooseSeed(const Options& o) {
  if (o.seed) return *o.seed;
  // Headless runs repeat exactly; a player's runs differ from launch to launch.
  if (o.headless || o.script || o.screenshot) return 1;
  return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

bool windowless(const Options& o) { return o.headless || o.script || o.screenshot; }

void addScreenshotCommand(mopo::ScriptRunner& runner, const Options& o) {
  runner.addCommand("screenshot", [&o](mopo::ScriptRunner& r, const std::vector<std::string>& args) {
    if (args.size() != 1) return r.error("usage: screenshot FILE.png");
    if (!mopo::renderScreenshot(r.engine(), args[0], o.width, o.height))
      return r.error("cannot write screenshot " + args[0]);
    r.print({{"screenshot", args[0]}});
  });
}

// "wait-requests": waits, with game time standing still, until every back-end request in flight has
// been answered and its handler has run (handlers may send more), so scripted chains repeat exactly.
void addWaitRequestsCommand(mopo::ScriptRunner& runner, GameRuntime& game) {
  runner.addCommand("wait-requests", [&game](mopo::ScriptRunner& r, const std::vector<std::string>& args) {
    if (!args.empty()) return r.error("usage: wait-requests");
    mopo::net::BackendClient* backend = game.backend();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (backend && backend->pending() > 0) {
      if (std::chrono::steady_clock::now() > until) return r.error("back-end requests still in flight after 30 s");
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      backend->runCompleted();
    }
    r.print({{"wait-requests", "done"}});
  });
}

// The script's stream, opened before anything starts (a folder opens as a file that reads nothing).
std::unique_ptr<std::istream> openScript(const std::string& path, std::string& error) {
  if (path == "-") return std::make_unique<std::istream>(std::cin.rdbuf());
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    error = "--script " + path + " is a folder, not a script";
    return nullptr;
  }
  auto file = std::make_unique<std::ifstream>(path);
  if (!*file) {
    error = "cannot read script " + path;
    return nullptr;
  }
  return file;
}

int runScript(GameRuntime& game, const Options& o, std::istream& script) {
  mopo::ScriptRunner runner(game.engine(), std::cout);
  mopo::addProfileCommands(runner, game.profile());
  mopo::ui::addUiCommands(runner, game.uiInput());
  mopo::addInputCommands(runner, game.input());
  addScreenshotCommand(runner, o);
  addWaitRequestsCommand(runner, game);
  mopo::net::rooms::addRoomCommands(runner, game.rooms());
  runner.run(script);
  return 0;
}

// A map from disk replaces every ordinary and scenery track, so whichever track the profile holds, the
// ride is on this map. A map that does not read is an error before anything starts.
bool useTrackFile(GameRuntime& game, const std::string& path) {
  mopo::TrackLoad load = mopo::loadTrackMap(path, &game.pictures());
  if (!load.def) {
    std::fprintf(stderr, "mopo: %s\n", load.error.c_str());
    return false;
  }
  mopo::registerTrackTemplatesFrom(game.engine(), path);
  return true;
}

// With no back-end address the game serves its own boards: the players of this computer, kept in a file
// beside the profile (so a test's throw-away profile keeps its boards beside it too).
std::unique_ptr<mopo::backend::EmbeddedBackend> startEmbeddedBackend(const std::string& profilePath,
                                                                    const std::string& title) {
  const std::filesystem::path file = std::filesystem::path(profilePath).parent_path() / "backend.db";
  mopo::backend::ServiceConfig service;
  service.titles = {title};
  // The same check of records as mopo-server's: a record is kept only when its replay reaches it.
  static mopo::ReplayRecordChecker checker;
  service.checker = &checker;
  service.checkThreads = 2;
  auto embedded = std::make_unique<mopo::backend::EmbeddedBackend>(file.string(), service, 4);
  if (!embedded->running()) {
    mopo::log::warning("the game's own back-end did not start (" + file.string() + "): no boards this run");
    return nullptr;
  }
  return embedded;
}

// With no room service configured the game serves its own, on loopback at a free port, or with
// --rooms-lan on every interface at a port friends can type (any free one when that is taken).
std::unique_ptr<mopo::rooms::RoomService> startOwnRooms(bool lan) {
  mopo::rooms::RoomServiceSettings settings;
  settings.bindAddress = lan ? "0.0.0.0" : "127.0.0.1";
  settings.port = lan ? mopo::kLanRoomsPort : 0;
  settings.log = [](std::string_view line) { mopo::log::info("rooms: " + std::string(line)); };
  auto service = std::make_unique<mopo::rooms::RoomService>(settings);
  if (!service->start() && lan) {
    mopo::log::warning("the room service cannot take UDP port " + std::to_string(mopo::kLanRoomsPort) + " (" +
                       service->error() + "); it takes another");
    settings.port = 0;
    service = std::make_unique<mopo::rooms::RoomService>(settings);
    service->start();
  }
  if (service->port() == 0) {
    mopo::log::warning("the game's own room service did not start (" + service->error() + "): no online races this run");
    return nullptr;
  }
  if (lan)
    std::fprintf(stderr, "mopo: rooms open to the local network on UDP port %u; friends start with --rooms ADDRESS:%u\n",
                 service->port(), service->port());
  return service;
}

// Fixed 1/60 s frames with no window: repeatable, and as fast as the machine goes.
void runHeadless(GameRuntime& game, long frames) {
  for (long i = 0; (frames < 0 || i < frames) && !game.engine().quitRequested(); ++i) game.engine().frame(1.f / 60.f);
}

int runScreenshot(GameRuntime& game, const Options& o) {
  runHeadless(game, o.frames.value_or(1));
  return mopo::renderScreenshot(game.engine(), *o.screenshot, o.width, o.height) ? 0 : 1;
}

// How fast the window ran, paced, and how fast it could have (its working time alone), for the log.
void logFrameRate(std::int64_t frames, double seconds, double busySeconds) {
  if (frames <= 0 || seconds <= 0) return;
  char line[160];
  std::snprintf(line, sizeof line, "window: %lld frames in %.2f s, %.1f fps; working time %.2f ms a frame (%.0f fps)",
                static_cast<long long>(frames), seconds, static_cast<double>(frames) / seconds,
                busySeconds * 1000 / static_cast<double>(frames), busySeconds > 0 ? static_cast<double>(frames) / busySeconds : 0.0);
  mopo::log::info(line);
}

// ---- --replay ----------------------------------------------------------------------------------

const char* endingName(mopo::RunEnding e) {
  switch (e) {
    case mopo::RunEnding::Finish: return "finish";
    case mopo::RunEnding::Crash: return "crash";
    case mopo::RunEnding::DailyWheelie: return "daily";
  }
  return "?";
}

nlohmann::json outcomeJson(const mopo::ReplayOutcome& o) {
  return {{"ending", endingName(o.ending)}, {"total", o.total},   {"distance", o.distance},
          {"passed", o.passed},             {"stars", o.stars},   {"frames", o.frames}};
}

// One line on standard output and in the log: the replayed run's figures, the recorded ones when they
// differ, and whether it ended as recorded.
int reportReplay(const Options& o, const mopo::Replay& recorded, const mopo::ReplayedRun& run) {
  nlohmann::json j = {{"replay", *o.replay}};
  if (!run.ok()) {
    j["error"] = run.error;
  } else {
    j.update(outcomeJson(run.outcome));
    j["matches"] = run.matches;
    if (!run.matches) j["recorded"] = outcomeJson(recorded.outcome);
  }
  const std::string line = j.dump();
  std::cout << line << std::endl;
  mopo::log::info("replay: " + line);
  return run.ok() && run.matches ? 0 : 3;
}

// Headless: the run is ridden to its end at once, then the script (if any) goes on from there.
int runReplayHeadless(GameRuntime& game, const Options& o, const mopo::Replay& replay, std::istream* script) {
  const int status = reportReplay(o, replay, mopo::replayRunIn(game, replay));
  if (script) runScript(game, o, *script);
  if (o.screenshot && !mopo::renderScreenshot(game.engine(), *o.screenshot, o.width, o.height)) return 1;
  return status;
}

mopo::ReplayedRun watchedRun(GameRuntime& game, const mopo::Replay& replay) {
  mopo::ReplayedRun run;
  mopo::Scene* scene = game.engine().scene();
  mopo::GameObject* o = scene ? scene->find(mopo::Name(mopo::ridenames::runtape)) : nullptr;
  const mopo::RunRecorder* rec = o && o->getComponent<mopo::RunTape>() ? o->getComponent<mopo::RunTape>()->recorder() : nullptr;
  if (!rec || !rec->ended()) return run;
  run.outcome = rec->replay().outcome;
  run.matches = run.outcome == replay.outcome;
  return run;
}

int runWindow(GameRuntime& game, const Options& o, const mopo::Replay* replay = nullptr);

// In a window: the recorded frames are played at the display's pace, then the result panel stays up
// until the window is closed.
int runReplayWindow(GameRuntime& game, const Options& o, const mopo::Replay& replay) {
  std::string error;
  if (!mopo::startReplay(game, replay, error)) {
    mopo::ReplayedRun failed;
    failed.error = error;
    return reportReplay(o, replay, failed);
  }
  return runWindow(game, o, &replay);
}

int runWindow(GameRuntime& game, const Options& o, const mopo::Replay* replay) {
  mopo::Window window(mopo::WindowConfig{"Mopo", o.width, o.height});
  if (!window.ok()) return 1;
  mopo::RendererConfig config;
  config.pictures = &game.pictures();
  // Without a GPU the game draws on the CPU itself and shows one frame texture through SDL.
  mopo::Renderer renderer(mopo::makeWindowBackend(window), config);
  renderer.install(game.engine());
  window.addEventListener([&game](const mopo::InputEvent& e) {
    game.uiInput().handle(e);
    return game.input().handle(e);
  });
  mopo::RunOptions run;
  run.maxFrames = o.frames.value_or(-1);
  // Whole 60ths of a second: steady frames, and short recordings of the runs.
  run.frameTick = 1.f / 60.f;
  std::size_t frameRun = 0;
  std::uint32_t inRun = 0;
  int status = 0;
  bool reported = false;
  if (replay) {
    run.frameDelta = [&game, replay, &frameRun, &inRun]() {
      game.engine().time().timeScale = 1;  // recorded lengths are scaled ones
      while (frameRun < replay->frames.size() && inRun >= replay->frames[frameRun].count) {
        ++frameRun;
        inRun = 0;
      }
      if (frameRun >= replay->frames.size()) return 1.f / 60.f;
      ++inRun;
      return replay->frames[frameRun].delta;
    };
    run.afterFrame = [&](float) {
      if (reported) return;
      mopo::ReplayedRun watched = watchedRun(game, *replay);
      const bool framesLeft = frameRun < replay->frames.size();
      if (watched.outcome.frames == 0 && framesLeft) return;
      if (watched.outcome.frames == 0) watched.error = "the replay's frames ran out before its run ended";
      reported = true;
      status = reportReplay(o, *replay, watched);
    };
  }
  double busy = 0;
  run.busySeconds = &busy;
  const Uint64 start = SDL_GetPerformanceCounter();
  const std::int64_t frames = mopo::runRealtime(game.engine(), window, run);
  logFrameRate(frames, static_cast<double>(SDL_GetPerformanceCounter() - start) / static_cast<double>(SDL_GetPerformanceFrequency()), busy);
  game.engine().unloadScene();  // the scene's drawables go while the renderer is still there
  renderer.uninstall(game.engine());
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  std::optional<Options> options = mopo::parseOptions(argc, argv, error);
  if (!options) {
    std::fprintf(stderr, "mopo: %s\n%s", error.c_str(), mopo::usageText());
    return 2;
  }
  const Options& o = *options;
  if (o.help) {
    std::fputs(mopo::usageText(), stdout);
    return 0;
  }
  if (!o.logFile.empty() && !mopo::log::toFile(o.logFile)) {
    std::fprintf(stderr, "mopo: cannot write the log to %s\n", o.logFile.c_str());
    return 2;
  }
  std::unique_ptr<std::istream> script;
  if (o.script && !(script = openScript(*o.script, error))) {
    std::fprintf(stderr, "mopo: %s\n", error.c_str());
    return 2;
  }
  std::optional<mopo::Replay> replay;
  if (o.replay) {
    mopo::ReplayRead read = mopo::readReplayFile(*o.replay);
    if (!read.replay) {
      std::fprintf(stderr, "mopo: --replay %s\n", read.message.c_str());
      return 2;
    }
    replay = std::move(read.replay);
  }
  // Screenshots and scripts need no display at all.
  if (windowless(o)) SDL_setenv("SDL_VIDEODRIVER", "dummy", 0);

  mopo::RuntimeConfig config;
  config.headless = windowless(o);
  config.profilePath = o.profilePath.empty() ? mopo::defaultProfilePath() : o.profilePath;
  // A replay rides on a profile of its own in memory: the player's coins, records and best runs stay
  // as they are, and nothing is uploaded.
  if (replay) config.profilePath.clear();
  config.seed = chooseSeed(o);
  config.backgroundMusic = !config.headless;
  // Windowed starts read the pictures the last start drew; headless runs leave the disk alone.
  if (!config.headless) config.pictureCache = mopo::PictureDiskCache::defaultFolder().string();
  config.network = !config.headless && !replay;
  config.showFrameTime = o.fps;
  config.adUnit = o.adUnit;
  config.dateUrl = o.dateUrl;
  config.developer.tools = o.dev;
  config.title = o.title;
  // Outlives the game, whose client may still be talking to it while closing.
  std::unique_ptr<mopo::backend::EmbeddedBackend> embedded;
  if (!o.backendUrl && !replay) embedded = startEmbeddedBackend(config.profilePath, o.title);
  config.backendUrl = o.backendUrl ? o.backendUrl : embedded ? std::optional(embedded->url()) : std::nullopt;
  std::unique_ptr<mopo::rooms::RoomService> ownRooms;
  if (!o.rooms) ownRooms = startOwnRooms(o.roomsLan);
  if (o.rooms) config.rooms.host = o.rooms->host;
  else if (ownRooms) config.rooms.host = "127.0.0.1";
  config.rooms.port = o.rooms ? o.rooms->port : ownRooms ? ownRooms->port() : 0;
  if (replay) config.backendUrl.reset();
  // Without a window the screen is the --size one from the start, so the layout, script presses and
  // screenshots all see the same screen. It outlives the game, which may ask for it while closing.
  mopo::Screen screen{o.width, o.height};
  GameRuntime game(config);
  if (windowless(o)) game.engine().services().provide<mopo::Screen>(&screen);
  if (o.trackFile && !useTrackFile(game, *o.trackFile)) return 2;
  if (replay) {
    if (windowless(o)) return runReplayHeadless(game, o, *replay, script.get());
    return runReplayWindow(game, o, *replay);
  }
  const std::string firstScene = !o.scene.empty() ? o.scene : o.trackFile ? "1" : "0";
  if (!game.loadScene(firstScene)) {
    std::fprintf(stderr, "mopo: --scene %s: no such scene\n%s", firstScene.c_str(), mopo::usageText());
    return 2;
  }

  if (script) return runScript(game, o, *script);
  if (o.screenshot) return runScreenshot(game, o);
  if (o.headless) {
    runHeadless(game, o.frames.value_or(600));
    return 0;
  }
  return runWindow(game, o);
}
