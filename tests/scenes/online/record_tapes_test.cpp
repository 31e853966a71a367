// The runs that set records are kept beside the profile and found again for the upload; another
// rider's ghost is kept apart from them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "game/Numbering.h"
#include "game/online/tulosoma.h"
#include "game/profile/ProfileKeys.h"
#include "game/ride/MobileCarController.h"
#include "game/ride/RecordTapes.h"
#include "game/ride/RideNames.h"
#include "game/ride/RunTape.h"
#include "scenes/GameRuntime.h"
#include "scenes/RecordCheck.h"
#include "scenes/ride/GhostRider.h"
#include "tests/support/Autopilot.h"

namespace mopo {
namespace {

namespace fs = std::filesystem;

struct Folder {
  Folder() {
    char pattern[] = "/tmp/mopo-tapes-XXXXXX";
    path = mkdtemp(pattern);
  }
  ~Folder() { fs::remove_all(path); }
  std::string path;
};

Replay sampleRun(int maa, std::uint32_t frames) {
  Replay r;
  r.maa = maa;
  r.frames = {{0.02f, frames}};
  r.pedals = {{1, frames}};
  r.outcome.frames = frames;
  return r;
}

std::string bytes(const Replay& r) {
  const auto b = encodeReplay(r);
  return std::string(b.begin(), b.end());
}

TEST(RecordTapes, ABoardKeepsTheRunOfItsLatestRecord) {
  Folder f;
  RecordTapes tapes(f.path);
  EXPECT_FALSE(tapes.replayFor("0", 1));
  const Replay first = sampleRun(3, 100), better = sampleRun(4, 200);
  tapes.keepRun(first, {{"0", 40}, {"1", 40}});
  tapes.keepRun(better, {{"0", 55}, {"../x", 99}});  // a name no board has is never a file
  struct Case {
    const char* statistic;
    std::int32_t value;
    std::optional<std::string> replay;
  } cases[] = {
      {"0", 55, bytes(better)}, {"0", 41, bytes(better)}, {"0", 56, std::nullopt},
      {"1", 40, bytes(first)},  {"1", 41, std::nullopt},  {"2", 1, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(tapes.replayFor(c.statistic, c.value), c.replay) << c.statistic << " " << c.value;
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(f.path + "/records")) files.push_back(e.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"0=55.mrp", "1=40.mrp"}));

  // A run of another simulation version stays on disk but is no longer sent.
  Replay old = sampleRun(5, 10);
  old.simulationVersion = kSimulationVersion + 1;
  tapes.keepRun(old, {{"chase", 300}});
  EXPECT_FALSE(tapes.replayFor("chase", 300));
  EXPECT_TRUE(fs::exists(f.path + "/records/chase=300.mrp"));
}

TEST(RecordTapes, AGhostFromTheBoardsIsKeptApartFromTheOwnRuns) {
  Folder f;
  RecordTapes tapes(f.path);
  EXPECT_EQ(tapes.keepGhost(bytes(sampleRun(12, 50)), "Ann"), 12);
  ReplayRead read = readReplayFile(tapes.ghostPath(12));
  ASSERT_TRUE(read.replay) << read.message;
  EXPECT_EQ(*read.replay, sampleRun(12, 50));
  EXPECT_EQ(tapes.boardGhost(12), sampleRun(12, 50));
  EXPECT_FALSE(tapes.boardGhost(11));
  EXPECT_FALSE(tapes.replayFor("0", 0)) << "another rider's run is never sent as the player's own";

  Replay other = sampleRun(13, 50);
  other.simulationVersion = kSimulationVersion + 1;
  EXPECT_FALSE(tapes.keepGhost(bytes(other), "Bob"));
  EXPECT_FALSE(tapes.keepGhost("not a replay", "Bob"));
  EXPECT_FALSE(fs::exists(tapes.ghostPath(13)));
}

// A first run on a fresh profile on disk sets the overall and the bike record; its replay is kept for
// both, found again at the records' values, and passes the back-end's check there.
TEST(RecordTapes, ARunThatSetsRecordsIsKeptForThemAndPassesTheCheck) {
  Folder f;
  RuntimeConfig config;
  config.profilePath = f.path + "/profile.db";
  GameRuntime game(config);
  game.profile().setInt(keys::maa, 0);
  game.profile().setInt(keys::tutotehty, 1);
  game.profile().setInt(keys::tutorialgame, 1);
  ASSERT_TRUE(game.engine().loadSceneNow(kRidingScene));
  game.frames(1, 0.f);
  Autopilot pilot(game.engine(), game.uiInput());
  ASSERT_TRUE(pilot.attach());
  const RunTape* tape = game.engine().scene()->find(Name(ridenames::runtape))->getComponent<RunTape>();
  for (int i = 0; i < 400 * 50 && !(tape->recorder() && tape->recorder()->ended()); ++i) pilot.frame(0.02f);
  ASSERT_TRUE(tape->recorder()->ended());
  game.frames(2, 0.02f);  // the keeper's late step after the tape's

  auto* tapes = game.engine().services().get<RecordTapes>();
  ASSERT_TRUE(tapes);
  const std::int32_t overall = statisticValue(game.profile().getFloat(keys::bestRecord));
  const std::int32_t bike0 = statisticValue(game.profile().getFloat(keys::record(0)));
  ASSERT_GT(overall, 0);
  const std::string recorded = bytes(tape->recorder()->replay());
  EXPECT_EQ(tapes->replayFor("0", overall), recorded);
  EXPECT_EQ(tapes->replayFor("1", bike0), recorded);
  EXPECT_FALSE(tapes->replayFor("0", overall + 1));

  ReplayRecordChecker checker;
  EXPECT_TRUE(checker.check("0", overall, recorded).accepted);
  EXPECT_EQ(checker.check("0", overall + 1, recorded).reason, backend::refusal::kNotReached);
}

// A top rider's run kept from the RANKS panel rides as the ghost of its track, where the player has no
// best run of their own.
TEST(RecordTapes, ABoardGhostRidesOnItsTrack) {
  Folder f;
  const std::string profile = f.path + "/player.db";
  std::string theirs;
  {
    GameRuntime other;  // another rider's game: their run of track 0
    other.profile().setInt(keys::tutotehty, 1);
    other.profile().setInt(keys::tutorialgame, 1);
    ASSERT_TRUE(other.engine().loadSceneNow(kRidingScene));
    other.frames(1, 0.f);
    Autopilot pilot(other.engine(), other.uiInput());
    ASSERT_TRUE(pilot.attach());
    const RunTape* tape = other.engine().scene()->find(Name(ridenames::runtape))->getComponent<RunTape>();
    for (int i = 0; i < 400 * 50 && !tape->recorder()->ended(); ++i) pilot.frame(0.02f);
    ASSERT_TRUE(tape->recorder()->ended());
    theirs = bytes(tape->recorder()->replay());
  }
  RuntimeConfig config;
  config.profilePath = profile;
  GameRuntime game(config);
  ASSERT_EQ(game.engine().services().get<RecordReplays>()->keepGhost(theirs, "Ann"), 0);
  game.profile().setInt(keys::maa, 0);
  game.profile().setInt(keys::tutotehty, 1);
  game.profile().setInt(keys::tutorialgame, 1);
  ASSERT_TRUE(game.engine().loadSceneNow(kRidingScene));
  game.frames(30, 0.02f);
  GhostRider* ghost = game.engine().scene()->find(Name("ghost"))->getComponent<GhostRider>();
  EXPECT_TRUE(ghost->riding());
}

}  // namespace
}  // namespace mopo
