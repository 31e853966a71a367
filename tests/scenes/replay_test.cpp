// A run is its inputs: the autopilot rides a whole run in the real riding scene, the scene's tape
// records it, and the recording, written to a file and read back, rides again headless in a fresh game
// to exactly the same end.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "game/Numbering.h"
#include "game/profile/ProfileKeys.h"
#include "game/ride/MobileCarController.h"
#include "game/ride/BestRuns.h"
#include "game/ride/Replay.h"
#include "game/ride/RideNames.h"
#include "game/ride/RunTape.h"
#include "scenes/GameRuntime.h"
#include "scenes/ride/ReplayRun.h"
#include "tests/support/Autopilot.h"

namespace mopo {
namespace {

AutopilotTuning steep() {
  AutopilotTuning t;
  t.targetAngle = 100.f;
  t.lead = 0.f;
  t.bailAngle = 179.f;
  return t;
}

struct Recording {
  std::optional<Replay> replay;  // empty when the run did not end in time
  RunResult result;
  int packetsLost = 0;
};

// The frame lengths a ride cycles through; a zero is a frame with game time standing still.
using FrameClock = std::vector<float>;
const FrameClock kOneStepFrames = {0.02f};

// Rides `maa` with the autopilot in the real riding scene until the tape has seen the run end; with a
// profile file, the game keeps its best runs beside it.
Recording rideAndRecord(int maa, int paivaon, AutopilotTuning tuning, const FrameClock& clock, float seconds,
                        float brakeAfter = 1e9f, const std::string& profilePath = "", int mopo = 0, int stage = 0) {
  RuntimeConfig config;
  config.profilePath = profilePath;
  GameRuntime game(config);
  ProfileStore& p = game.profile();
  p.setInt(keys::maa, maa);
  p.setInt(keys::paivaon, paivaon);
  p.setInt(keys::mopo, mopo);
  for (int slot = 0; slot < 5; ++slot) p.setInt(keys::partInUse(slot, mopo), stage);
  p.setInt(keys::tutotehty, 1);
  p.setInt(keys::tutorialgame, 1);
  // Earlier records and coins change the result's records and balance, never the ride.
  p.setFloat(keys::bestRecord, 3.f);
  p.setInt(keys::coins, 250);
  EXPECT_TRUE(game.engine().loadSceneNow(kRidingScene));
  game.frames(1, 0.f);
  Autopilot pilot(game.engine(), game.uiInput(), tuning);
  EXPECT_TRUE(pilot.attach());
  const RunTape* tape = game.engine().scene()->find(Name(ridenames::runtape))->getComponent<RunTape>();
  EXPECT_TRUE(tape->recorder()) << "the bike did not hand itself to the tape";

  Recording out;
  float ridden = 0;
  for (std::size_t f = 0; ridden < seconds && !tape->recorder()->ended(); ++f) {
    const float dt = clock[f % clock.size()];
    // A zero frame is a paused one: time scale 0 for that frame.
    game.engine().time().timeScale = dt == 0.f ? 0.f : 1.f;
    pilot.setBraking(ridden > brakeAfter);
    pilot.frame(dt == 0.f ? 1.f / 60.f : dt);
    ridden += dt;
  }
  game.engine().time().timeScale = 1;
  if (!tape->recorder()->ended()) return out;
  EXPECT_TRUE(tape->recorder()->faithful());
  out.replay = tape->recorder()->replay();
  out.result = *pilot.controller()->lastRunResult();
  out.packetsLost = pilot.controller()->tomahdykset;
  return out;
}

struct RunCase {
  std::string name;
  int maa;
  int paivaon = 0;
  AutopilotTuning tuning = {};
  FrameClock clock = kOneStepFrames;
  float seconds = 400;
  float brakeAfter = 1e9f;
  int mopo = 0;
  int stage = 0;              // every part slot's stage
  bool losesPackets = false;  // the run ends on the fourth packet thrown out of the barrow
};

std::vector<RunCase> runCases() {
  std::vector<RunCase> cases;
  // Every track template, as the first band's levels 0..29 use them.
  for (int i = 0; i < 30; ++i) cases.push_back({"Template" + std::to_string(i), i});
  // A crash, the special modes, and the frame clock of a window: frames with no step, with two, and
  // paused ones.
  cases.push_back({"CrashOnTrack0", 0, 0, steep()});
  cases.push_back({"WindowClockOnTrack3", 3, 0, {}, {1.f / 60.f, 1.f / 60.f, 1.f / 144.f, 0.05f, 0.f, 1.f / 60.f}});
  cases.push_back({"DailyTrack", kDailyTrack, 4});
  cases.push_back({"ChaseCaughtWhenBraking", kChaseTrack, 2, {}, kOneStepFrames, 120, 15});
  // Delivery: the barrow props the first bike up on a climb and the run never ends, so these ride bike 12
  // with every stage at 4, whose landings are hard enough to throw the packets out.
  cases.push_back({"DeliveryPacketsLost", kDeliveryTrack, 2, {}, kOneStepFrames, 400, 1e9f, 12, 4, true});
  cases.push_back({"DeliveryCrashWhenSteep", kDeliveryTrack, 0, steep(), kOneStepFrames, 400, 1e9f, 12, 4});
  cases.push_back({"DeliveryWindowClock", kDeliveryTrack, 1, {}, {1.f / 60.f, 1.f / 60.f, 1.f / 144.f, 0.05f, 0.f, 1.f / 60.f},
                   400, 1e9f, 12, 4, true});
  return cases;
}

class ReplayedRide : public ::testing::TestWithParam<RunCase> {};

TEST_P(ReplayedRide, EndsExactlyAsTheRecordedRun) {
  const RunCase& c = GetParam();
  Recording rec = rideAndRecord(c.maa, c.paivaon, c.tuning, c.clock, c.seconds, c.brakeAfter, "", c.mopo, c.stage);
  ASSERT_TRUE(rec.replay) << "the run did not end within " << c.seconds << " s";
  const Replay& recorded = *rec.replay;
  EXPECT_EQ(recorded.maa, c.maa);
  EXPECT_EQ(recorded.paivaon, c.paivaon);
  EXPECT_EQ(recorded.outcome.total, rec.result.total);
  EXPECT_EQ(recorded.outcome.ending, rec.result.ending);
  if (c.losesPackets) {
    EXPECT_EQ(rec.packetsLost, 4);
  }

  // Through the file, as a player's best run or an upload travels.
  ReplayRead read = decodeReplay(encodeReplay(recorded));
  ASSERT_TRUE(read.replay) << read.message;
  ReplayedRun again = replayRun(*read.replay);
  ASSERT_TRUE(again.ok()) << again.error;
  std::cout << "[ replay ] " << c.name << ": " << recorded.outcome.frames << " frames, total " << recorded.outcome.total
            << ", " << recorded.outcome.distance << " m, " << encodeReplay(recorded).size() << " bytes\n";
  EXPECT_TRUE(again.matches);
  EXPECT_EQ(again.outcome, recorded.outcome);
  ASSERT_TRUE(again.result);
  EXPECT_EQ(again.result->total, rec.result.total);
  EXPECT_EQ(again.result->ending, rec.result.ending);
  EXPECT_EQ(again.result->stars, rec.result.stars);
  EXPECT_EQ(again.result->modeRecord == 0, rec.result.board == ModeBoard::None);
}

INSTANTIATE_TEST_SUITE_P(Runs, ReplayedRide, ::testing::ValuesIn(runCases()),
                         [](const auto& info) { return info.param.name; });

// Other inputs must give another run, or an equal one proves nothing; and what the re-run refuses.
TEST(ReplayedRideChecks, AChangedPedalOrSeedOrStageRidesAnotherRunOrIsRefused) {
  Recording rec = rideAndRecord(0, 0, {}, kOneStepFrames, 400);
  ASSERT_TRUE(rec.replay);
  const Replay& r = *rec.replay;

  Replay pedal = r;
  // The throttle held a little longer somewhere in the middle of the run.
  for (std::size_t i = pedal.pedals.size() / 2; i < pedal.pedals.size(); ++i) {
    if (pedal.pedals[i].pedal == 1 && i + 1 < pedal.pedals.size() && pedal.pedals[i + 1].count > 5) {
      pedal.pedals[i].count += 5;
      pedal.pedals[i + 1].count -= 5;
      break;
    }
  }
  ASSERT_NE(pedal, r);
  ReplayedRun changed = replayRun(pedal);
  EXPECT_FALSE(changed.ok() && changed.matches) << "a changed pedal rode the same run";

  Replay engine = r;
  engine.stages[1] = 4;
  ReplayedRun faster = replayRun(engine);
  EXPECT_FALSE(faster.ok() && faster.matches) << "a stronger engine rode the same run";

  Replay forged = r;
  forged.outcome.total += 50;
  ReplayedRun lie = replayRun(forged);
  ASSERT_TRUE(lie.ok()) << lie.error;
  EXPECT_FALSE(lie.matches);
  EXPECT_EQ(lie.outcome.total, r.outcome.total);

  Replay other = r;
  other.simulationVersion = kSimulationVersion + 1;
  EXPECT_NE(replayRun(other).error.find("simulation version"), std::string::npos);

  Replay cut = r;
  cut.frames = {{r.frames[0].delta, 10}};
  cut.pedals = {{0, 10}};
  cut.outcome.frames = 10;
  EXPECT_NE(replayRun(cut).error.find("ran out"), std::string::npos);
}

// A forged replay may name any track or bike a reader lets through; riding it never crashes and never
// matches the run it claims.
TEST(ReplayedRideChecks, TracksAndBikesTheGameHasNoneOfRideWithoutACrash) {
  Recording rec = rideAndRecord(0, 0, {}, kOneStepFrames, 400);
  ASSERT_TRUE(rec.replay);
  struct Change {
    int maa, mopo;
  };
  for (Change c : {Change{0, 13}, Change{0, 14}, Change{0, 31}, Change{185, 0}, Change{500, 0}, Change{996, 0},
                   Change{kDeliveryTrack, 0}, Change{kChaseTrack, 5}}) {
    SCOPED_TRACE("track " + std::to_string(c.maa) + ", bike " + std::to_string(c.mopo));
    Replay forged = *rec.replay;
    forged.maa = c.maa;
    forged.mopo = c.mopo;
    ReplayedRun run = replayRun(forged);
    EXPECT_FALSE(run.ok() && run.matches);
  }
}

// One game rides replay after replay alike, so a checker need not build a game for each.
TEST(ReplayedRideChecks, OneGameRidesReplayAfterReplayAlike) {
  Recording first = rideAndRecord(0, 0, {}, kOneStepFrames, 400);
  Recording second = rideAndRecord(kDailyTrack, 4, {}, kOneStepFrames, 400);
  ASSERT_TRUE(first.replay && second.replay);
  GameRuntime game;
  for (const Replay* r : {&*first.replay, &*second.replay, &*first.replay}) {
    ReplayedRun run = replayRunIn(game, *r);
    EXPECT_TRUE(run.ok()) << run.error;
    EXPECT_TRUE(run.matches);
    ASSERT_TRUE(run.result);
    // Records of the run alone, not of the one before.
    EXPECT_EQ(run.result->board == ModeBoard::DailyNew, r->maa == kDailyTrack);
  }
}

// The back-end checks records on several threads at once, each with its own game.
TEST(ReplayedRideChecks, RunsOnSeveralThreadsAtOnceAlike) {
  Recording rec = rideAndRecord(2, 0, {}, kOneStepFrames, 400);
  ASSERT_TRUE(rec.replay);
  std::vector<ReplayedRun> runs(4);
  std::vector<std::thread> threads;
  for (ReplayedRun& run : runs) threads.emplace_back([&run, &rec] { run = replayRun(*rec.replay); });
  for (std::thread& t : threads) t.join();
  for (const ReplayedRun& run : runs) {
    EXPECT_TRUE(run.ok()) << run.error;
    EXPECT_TRUE(run.matches);
  }
}

namespace fs = std::filesystem;

struct TempFolder {
  fs::path dir = fs::temp_directory_path() / ("mopo-replays-" + std::to_string(::getpid()));
  TempFolder() { fs::create_directories(dir); }
  ~TempFolder() { fs::remove_all(dir); }
};

// The best run of a track and bike is kept beside the profile; a worse one leaves it, a kept run of
// another simulation version is moved aside for the new one.
TEST(BestRunsBesideTheProfile, KeepTheBetterRunAndSetOtherVersionsAside) {
  TempFolder temp;
  const std::string profile = (temp.dir / "player.db").string();
  const BestRuns shelf(BestRuns::folderFor(profile));
  EXPECT_EQ(fs::path(shelf.folder()), temp.dir / "player-replays");

  Recording good = rideAndRecord(1, 0, {}, kOneStepFrames, 400, 1e9f, profile);
  ASSERT_TRUE(good.replay);
  std::optional<Replay> kept = shelf.best(1, 0);
  ASSERT_TRUE(kept) << "the finished run was not kept in " << shelf.folder();
  EXPECT_EQ(*kept, *good.replay);

  Recording crash = rideAndRecord(1, 0, steep(), kOneStepFrames, 400, 1e9f, profile);
  ASSERT_TRUE(crash.replay);
  EXPECT_EQ(shelf.best(1, 0)->outcome, good.replay->outcome) << "a crash replaced a finish";

  // The kept run becomes one of an older simulation: the next run takes its place, the old one stays.
  Replay old = *good.replay;
  old.simulationVersion = kSimulationVersion + 100;  // as if from another build
  std::string error;
  ASSERT_TRUE(writeReplayFile(shelf.pathOf(1, 0), old, error)) << error;
  rideAndRecord(1, 0, steep(), kOneStepFrames, 400, 1e9f, profile);
  EXPECT_EQ(shelf.best(1, 0)->outcome, crash.replay->outcome);
  const fs::path aside = temp.dir / "player-replays" / ("best-1-0.sim" + std::to_string(old.simulationVersion) + ".mrp");
  ASSERT_TRUE(fs::exists(aside));
  EXPECT_EQ(*readReplayFile(aside.string()).replay, old);
}

TEST(BestRunsBesideTheProfile, ABetterRunIsOneThatPassedThenOneWithMoreWheelie) {
  const ReplayOutcome passed{RunEnding::Finish, 300, 500, true, 1, 100};
  const ReplayOutcome failed{RunEnding::Finish, 400, 500, false, 0, 100};
  const ReplayOutcome crash{RunEnding::Crash, 450, 300, false, 0, 100};
  const ReplayOutcome better{RunEnding::Finish, 310, 500, true, 1, 90};
  EXPECT_TRUE(BestRuns::beats(passed, failed));
  EXPECT_TRUE(BestRuns::beats(passed, crash));
  EXPECT_TRUE(BestRuns::beats(crash, failed));
  EXPECT_TRUE(BestRuns::beats(better, passed));
  EXPECT_FALSE(BestRuns::beats(passed, passed));
}

struct Ran {
  int status = -1;
  std::string out;
};

Ran runGame(const std::string& args) {
  const std::string cmd = std::string(MOPO_BINARY) + " " + args + " 2>&1 < /dev/null";
  Ran r;
  std::FILE* p = ::popen(cmd.c_str(), "r");
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
  const int raw = ::pclose(p);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

// The game's own --replay, as a player or a script runs it.
TEST(ReplayFlag, RidesAFileAgainAndSaysWhetherItEndsAsRecorded) {
  TempFolder temp;
  Recording rec = rideAndRecord(0, 0, {}, kOneStepFrames, 400);
  ASSERT_TRUE(rec.replay);
  const std::string file = (temp.dir / "run.mrp").string();
  std::string error;
  ASSERT_TRUE(writeReplayFile(file, *rec.replay, error)) << error;

  Ran ok = runGame("--replay " + file + " --headless");
  EXPECT_EQ(ok.status, 0) << ok.out;
  EXPECT_NE(ok.out.find("\"matches\":true"), std::string::npos) << ok.out;
  EXPECT_NE(ok.out.find("\"ending\":\"finish\""), std::string::npos) << ok.out;

  Replay forged = *rec.replay;
  forged.outcome.total += 100;
  ASSERT_TRUE(writeReplayFile(file, forged, error)) << error;
  Ran lie = runGame("--replay " + file + " --headless");
  EXPECT_EQ(lie.status, 3) << lie.out;
  EXPECT_NE(lie.out.find("\"matches\":false"), std::string::npos) << lie.out;
  EXPECT_NE(lie.out.find("\"recorded\""), std::string::npos) << lie.out;

  std::vector<std::uint8_t> bytes = encodeReplay(*rec.replay);
  bytes.resize(bytes.size() / 2);
  {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  Ran cut = runGame("--replay " + file + " --headless");
  EXPECT_EQ(cut.status, 2) << cut.out;
  EXPECT_NE(cut.out.find("cut short"), std::string::npos) << cut.out;
}

}  // namespace
}  // namespace mopo
