#include "scenes/ride/ReplayRun.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/Numbering.h"
#include "game/profile/ProfileKeys.h"
#include "game/profile/ProfileStore.h"
#include "game/ride/MobileCarController.h"
#include "game/ride/RideNames.h"
#include "game/ride/RunTape.h"
#include "scenes/GameRuntime.h"

namespace mopo {

namespace {

RunTape* tapeOf(GameRuntime& game) {
  Scene* scene = game.engine().scene();
  GameObject* o = scene ? scene->find(Name(ridenames::runtape)) : nullptr;
  return o ? o->getComponent<RunTape>() : nullptr;
}

// What the riding scene reads of the profile to build the run, and nothing else: no records, coins or
// odometer, and the first-run hints and the tutorial's jump already behind. Whatever an earlier replay
// left goes first, so one game can ride replay after replay.
void setUpProfile(ProfileStore& p, const Replay& r) {
  p.deleteAll();
  p.setInt(keys::maa, r.maa);
  p.setInt(keys::mopo, r.mopo);
  for (int slot = 0; slot < 5; ++slot) p.setInt(keys::partInUse(slot, r.mopo), r.stages[static_cast<std::size_t>(slot)]);
  p.setInt(keys::paivaon, r.paivaon);
  p.setInt(keys::tutotehty, 1);
  p.setInt(keys::tutorialgame, 1);
}

}  // namespace

bool startReplay(GameRuntime& game, const Replay& replay, std::string& error) {
  if (!replay.sameSimulation()) {
    error = "the replay was made by simulation version " + std::to_string(replay.simulationVersion) +
            ", this game rides version " + std::to_string(kSimulationVersion);
    return false;
  }
  if (auto problem = replayProblem(replay)) {
    error = *problem;
    return false;
  }
  Engine& engine = game.engine();
  if (replay.fixedDeltaTime != engine.time().fixedDeltaTime) {
    error = "the replay's physics step differs from this game's";
    return false;
  }
  setUpProfile(game.profile(), replay);
  engine.setClock(replay.startTime, replay.startFixedTime);
  engine.time().timeScale = 1;
  if (!engine.loadSceneNow(kRidingScene, replay.seed)) {
    error = "this game has no riding scene";
    return false;
  }
  RunTape* tape = tapeOf(game);
  if (!tape) {
    error = "the riding scene has no run tape";
    return false;
  }
  tape->playBack(replay);
  return true;
}

ReplayedRun replayRunIn(GameRuntime& game, const Replay& replay) {
  ReplayedRun out;
  if (!startReplay(game, replay, out.error)) return out;
  Engine& engine = game.engine();
  RunTape* tape = tapeOf(game);  // lives as long as the riding scene
  const int loads = engine.sceneLoads();
  auto ended = [tape] { return tape->recorder() && tape->recorder()->ended(); };
  for (const FrameRun& run : replay.frames) {
    for (std::uint32_t i = 0; i < run.count && !ended(); ++i) {
      // The recording holds scaled frame lengths, so the replay runs them at scale 1.
      engine.time().timeScale = 1;
      engine.frame(run.delta);
      if (engine.sceneLoads() != loads) {
        out.error = "the replay left the riding scene";
        return out;
      }
    }
  }
  if (!tape->recorder()) {
    out.error = "the riding scene's bike did not start";
    return out;
  }
  if (!ended()) {
    out.error = "the replay's frames ran out before its run ended";
    return out;
  }
  out.outcome = tape->recorder()->replay().outcome;
  GameObject* bikeObject = engine.scene()->find(Name(ridenames::mopo));
  auto* bike = bikeObject ? bikeObject->getComponent<MobileCarController>() : nullptr;
  if (bike) out.result = bike->lastRunResult();
  out.matches = out.outcome == replay.outcome;
  return out;
}

ReplayedRun replayRun(const Replay& replay) {
  RuntimeConfig config;  // headless, an in-memory profile, no back-end, no network
  GameRuntime game(config);
  game.engine().setUnseen(true);  // only the run's end is asked for
  return replayRunIn(game, replay);
}

}  // namespace mopo
