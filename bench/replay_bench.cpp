// Recorded runs: their size and the cost of riding one again.
//
// BM_ReplayFile: the autopilot's whole run of a track in the riding scene at 60 frames a second (a
// window's clock), recorded by the scene's tape; the file is written and read back in the timed loop.
// Counters: bytes_per_minute of the file, and raw_bytes_per_minute of the same run written down plainly
// (each frame's length and pedal, 5 bytes a frame, and the same header), the baseline the run-length
// coding is measured against.
// BM_ReplayRerun: the same run ridden again headless in a fresh game (replayRun, as the game's --replay
// calls it); realtime_factor is seconds of run per second of wall time. BM_ReplayRerunKeptGame rides it
// in one game kept from run to run (replayRunIn), as a checker of many replays would.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "game/Numbering.h"
#include "game/profile/ProfileKeys.h"
#include "game/ride/Replay.h"
#include "game/ride/RideNames.h"
#include "game/ride/RunTape.h"
#include "scenes/GameRuntime.h"
#include "scenes/ride/ReplayRun.h"
#include "tests/support/Autopilot.h"

namespace {

using namespace mopo;

constexpr int kTrack = 3;

// The autopilot's run of kTrack to its end, once per process.
const Replay& recordedRun() {
  static const std::optional<Replay> run = [] {
    GameRuntime game;
    game.profile().setInt(keys::maa, kTrack);
    game.profile().setInt(keys::tutotehty, 1);
    game.profile().setInt(keys::tutorialgame, 1);
    game.engine().loadSceneNow(kRidingScene);
    game.frames(1, 0.f);
    Autopilot pilot(game.engine(), game.uiInput());
    pilot.attach();
    const RunTape* tape = game.engine().scene()->find(Name(ridenames::runtape))->getComponent<RunTape>();
    for (int f = 0; f < 600 * 60 && !tape->recorder()->ended(); ++f) pilot.frame(1.f / 60.f);
    return tape->recorder()->ended() ? std::optional<Replay>(tape->recorder()->replay()) : std::nullopt;
  }();
  return *run;
}

double minutesOf(const Replay& r) {
  double seconds = 0;
  for (const FrameRun& f : r.frames) seconds += static_cast<double>(f.delta) * f.count;
  return seconds / 60.0;
}

void BM_ReplayFile(benchmark::State& state) {
  const Replay& run = recordedRun();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::vector<std::uint8_t> file = encodeReplay(run);
    ReplayRead read = decodeReplay(file);
    benchmark::DoNotOptimize(read.replay);
    bytes = file.size();
  }
  const double minutes = minutesOf(run);
  const std::size_t header = encodeReplay(Replay{}).size();
  state.counters["bytes_per_minute"] = static_cast<double>(bytes) / minutes;
  state.counters["raw_bytes_per_minute"] = static_cast<double>(header + 5 * run.frameCount()) / minutes;
  state.counters["run_minutes"] = minutes;
}
BENCHMARK(BM_ReplayFile);

void BM_ReplayRerun(benchmark::State& state) {
  const Replay& run = recordedRun();
  bool matches = true;
  for (auto _ : state) matches = replayRun(run).matches && matches;
  state.counters["realtime_factor"] =
      benchmark::Counter(minutesOf(run) * 60.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["matches"] = matches ? 1 : 0;
}
BENCHMARK(BM_ReplayRerun)->Iterations(3)->Unit(benchmark::kMillisecond);

// The same in one game kept from run to run, as a checker that rides many replays would.
void BM_ReplayRerunKeptGame(benchmark::State& state) {
  const Replay& run = recordedRun();
  GameRuntime game;
  bool matches = true;
  for (auto _ : state) matches = replayRunIn(game, run).matches && matches;
  state.counters["realtime_factor"] =
      benchmark::Counter(minutesOf(run) * 60.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["matches"] = matches ? 1 : 0;
}
BENCHMARK(BM_ReplayRerunKeptGame)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
