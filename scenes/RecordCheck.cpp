#include "scenes/RecordCheck.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <span>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/net/backend/Protocol.h"
#include "game/online/RecordRuns.h"
#include "game/ride/MobileCarController.h"
#include "game/ride/Replay.h"
#include "game/ride/RideNames.h"
#include "scenes/GameRuntime.h"
#include "scenes/ride/ReplayRun.h"

namespace mopo {
namespace {

using backend::Verdict;
namespace refusal = backend::refusal;

// Each checking thread rides in a game of its own, made once: making a game costs more than riding a
// run in it. Its profile is emptied before every ride, so each run starts as on a fresh game (the
// replayed run must still end exactly as recorded, which a game carrying anything over would not).
GameRuntime& threadGame() {
  thread_local std::unique_ptr<GameRuntime> game;
  if (!game) {
    game = std::make_unique<GameRuntime>(RuntimeConfig{});  // headless, in memory, no network
    game->engine().setUnseen(true);  // no one watches a check: the effects skip their work
  }
  game->profile().deleteAll();
  return *game;
}

// The run's own longest wheelie: on an empty profile the bike's record is this run's best, a daily
// run's earlier wheelies included (its result carries only the daily wheelie).
float longestWheelie(GameRuntime& game, const RunResult& r) {
  GameObject* o = game.engine().scene() ? game.engine().scene()->find(Name(ridenames::mopo)) : nullptr;
  auto* bike = o ? o->getComponent<MobileCarController>() : nullptr;
  return bike ? std::max(bike->record, r.record) : r.record;
}

// Two riders never end a run with the same frame count, wheelie total and distance to the bit, so
// these identify a run however its file was written.
std::string runIdentity(const Replay& r, const ReplayOutcome& o) {
  return std::to_string(r.maa) + ":" + std::to_string(r.mopo) + ":" + std::to_string(o.frames) + ":" +
         std::to_string(static_cast<int>(o.ending)) + ":" + std::to_string(std::bit_cast<std::uint32_t>(o.total)) +
         ":" + std::to_string(std::bit_cast<std::uint32_t>(o.distance));
}

double gameSeconds(const Replay& r) {
  double seconds = 0;
  for (const FrameRun& f : r.frames) seconds += static_cast<double>(f.delta) * f.count;
  return seconds;
}

}  // namespace

Verdict ReplayRecordChecker::check(std::string_view statistic, std::int32_t value, std::string_view bytes) {
  if (!isRecordStatistic(statistic))
    return Verdict::refuse(refusal::kUnknownStatistic, "no run of the game sets this statistic");
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  ReplayRead read = decodeReplay(std::span(data, bytes.size()));
  if (!read.replay) return Verdict::refuse(refusal::kBadReplay, read.message);
  const Replay& replay = *read.replay;
  if (!replay.sameSimulation())
    return Verdict::refuse(refusal::kOtherVersion, "recorded by simulation version " +
                                                       std::to_string(replay.simulationVersion) + ", this server runs " +
                                                       std::to_string(kSimulationVersion));
  // What the header claims is enough to see a run of another track or bike before riding it.
  if (!reachOn(statistic, RunReach{replay.maa, replay.mopo, 0, 0}))
    return Verdict::refuse(refusal::kNotThisStatistic, "a run on track " + std::to_string(replay.maa) + " with bike " +
                                                           std::to_string(replay.mopo) + " cannot set this board");
  if (gameSeconds(replay) > kMaxCheckedRunSeconds)
    return Verdict::refuse(refusal::kBadReplay, "the run is longer than any run the server rides again");

  GameRuntime& game = threadGame();
  const ReplayedRun run = replayRunIn(game, replay);
  if (!run.ok()) return Verdict::refuse(refusal::kBadReplay, run.error);
  if (!run.result || !run.matches)
    return Verdict::refuse(refusal::kBadReplay, "the replay does not ride to the end it records");
  const RunResult& r = *run.result;
  const RunReach reach{r.maa, r.moponumero, longestWheelie(game, r), r.modeRecord};
  const std::optional<std::int32_t> reached = reachOn(statistic, reach);
  if (!reached) return Verdict::refuse(refusal::kNotThisStatistic, "the run cannot set this board");
  if (*reached < value)
    return Verdict::refuse(refusal::kNotReached, "the replayed run reaches " + std::to_string(*reached));
  return Verdict::accept(runIdentity(replay, run.outcome));
}

}  // namespace mopo
