// The back-end's check of records: how many 60-second runs it rides again per second.
//
// BM_VerifyPool: the back-end's check pool with the game's record checker in 4 worker processes (this
// program started again with the check pool's hidden worker argument, as mopo-server starts itself),
// each round checking 16 uploads of the same real record (the autopilot's whole run of track 3, recorded
// by the riding scene's tape: 3035 frames of 0.02 s, 60.7 s of game time): sending the job down the
// pipe, reading the replay, riding it headless in the worker's game, comparing its end and the record,
// and reading the verdict back. The workers' games are made in a round before the timed ones, as a
// running server has made them long before. The counter runs_per_s is what the issue's
// backend_verify_runs_per_s reports.
// BM_VerifyPoolThreads: the same pool on 4 threads of this process, for comparison: the physics
// library's global counters, written by every thread, make each thread's check slower.
// BM_VerifyOneThread: the same check on one thread in its kept game, what one core gives the pool.
// BM_VerifyBare: its baseline, the same replay ridden again by replayRun alone on one thread, which
// makes a fresh game for every ride.
// Their ratio is what the pool makes of 4 workers on this machine (4 at best; less on a busy one).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "game/Numbering.h"  // kRidingScene
#include "game/online/tulosoma.h"
#include "game/profile/ProfileKeys.h"
#include "game/ride/MobileCarController.h"
#include "game/ride/Replay.h"
#include "game/ride/RideNames.h"
#include "game/ride/RunTape.h"
#include "scenes/GameRuntime.h"
#include "scenes/RecordCheck.h"
#include "scenes/ride/ReplayRun.h"
#include "services/backend/CheckPool.h"
#include "services/backend/CheckPoolProcess.h"
#include "tests/support/Autopilot.h"

namespace {

using namespace mopo;

constexpr int kWorkers = 4;
constexpr int kChecksPerRound = 16;
constexpr int kMinuteTrack = 3;  // the autopilot's run of it lasts a minute

struct Recorded {
  Replay replay;
  std::string bytes;
  std::int32_t value = 0;
  double seconds = 0;
};

// Track 3 ridden whole by the autopilot: a run of about a minute.
const Recorded& minuteRun() {
  static const Recorded recorded = [] {
    Recorded r;
    GameRuntime game;
    ProfileStore& p = game.profile();
    p.setInt(keys::maa, kMinuteTrack);
    p.setInt(keys::tutotehty, 1);
    p.setInt(keys::tutorialgame, 1);
    game.engine().loadSceneNow(kRidingScene);
    game.frames(1, 0.f);
    Autopilot pilot(game.engine(), game.uiInput());
    pilot.attach();
    const RunTape* tape = game.engine().scene()->find(Name(ridenames::runtape))->getComponent<RunTape>();
    for (int f = 0; f < 600 * 50 && !tape->recorder()->ended(); ++f) pilot.frame(0.02f);
    r.replay = tape->recorder()->replay();
    const auto b = encodeReplay(r.replay);
    r.bytes.assign(b.begin(), b.end());
    r.value = statisticValue(pilot.controller()->record);
    r.seconds = r.replay.outcome.frames * 0.02;
    std::fprintf(stderr, "recorded run: %.1f s of game time, %zu bytes, record %d\n", r.seconds, r.bytes.size(),
                 r.value);
    return r;
  }();
  return recorded;
}

// Rounds of kChecksPerRound checks of the minute's run on `pool`.
void checkRounds(benchmark::State& state, backend::CheckPool& pool) {
  const Recorded& run = minuteRun();
  const std::vector<backend::CheckJob> jobs(kChecksPerRound, backend::CheckJob{"0", run.value, run.bytes});
  // A running server's checking workers have made their games long before: one round makes them here.
  pool.checkAll(jobs);
  std::int64_t checked = 0, refused = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (const auto& v : pool.checkAll(jobs)) refused += !v.accepted;
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    checked += kChecksPerRound;
  }
  state.counters["runs_per_s"] = benchmark::Counter(static_cast<double>(checked), benchmark::Counter::kIsRate);
  state.counters["run_seconds"] = run.seconds;
  state.counters["refused"] = static_cast<double>(refused);  // 0, or the figure is of no real check
}

void BM_VerifyPool(benchmark::State& state) {
  minuteRun();  // recorded before the workers start, so they do not share the machine with it
  backend::CheckPool pool(backend::processLanes(backend::CheckProcess{}, kWorkers), kChecksPerRound);
  checkRounds(state, pool);
}
BENCHMARK(BM_VerifyPool)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);

void BM_VerifyPoolThreads(benchmark::State& state) {
  ReplayRecordChecker checker;
  backend::CheckPool pool(checker, kWorkers, kChecksPerRound);
  checkRounds(state, pool);
}
BENCHMARK(BM_VerifyPoolThreads)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);

void BM_VerifyOneThread(benchmark::State& state) {
  const Recorded& run = minuteRun();
  ReplayRecordChecker checker;
  checker.check("0", run.value, run.bytes);  // makes this thread's game, as the pool's threads have theirs
  std::int64_t checked = 0, refused = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    refused += !checker.check("0", run.value, run.bytes).accepted;
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    ++checked;
  }
  state.counters["runs_per_s"] = benchmark::Counter(static_cast<double>(checked), benchmark::Counter::kIsRate);
  state.counters["refused"] = static_cast<double>(refused);
}
BENCHMARK(BM_VerifyOneThread)->UseManualTime()->Iterations(16)->Unit(benchmark::kMillisecond);

void BM_VerifyBare(benchmark::State& state) {
  const Recorded& run = minuteRun();
  std::int64_t ridden = 0, mismatched = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    mismatched += !replayRun(run.replay).matches;
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    ++ridden;
  }
  state.counters["runs_per_s"] = benchmark::Counter(static_cast<double>(ridden), benchmark::Counter::kIsRate);
  state.counters["mismatched"] = static_cast<double>(mismatched);
}
BENCHMARK(BM_VerifyBare)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);

}  // namespace

// This program is also the pool's worker: BM_VerifyPool starts it again with the worker argument.
int main(int argc, char** argv) {
  if (mopo::backend::isCheckWorker(argc, argv)) {
    mopo::ReplayRecordChecker checker;
    return mopo::backend::serveChecks(checker);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
