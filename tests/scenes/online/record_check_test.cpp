// The back-end's check of records on the game's own simulation: a real run ridden by the autopilot and
// recorded by the riding scene's tape is sent with its record, and the back-end, riding the replay again
// headless, stores the real value and refuses a forged value, a tampered or damaged replay, a replay of
// another simulation and a run of another bike; on both storage engines, and with the checks in
// mopo-server's own worker processes as mopo-server runs them.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "game/Numbering.h"
#include "game/online/tulosoma.h"
#include "game/profile/ProfileKeys.h"
#include "game/ride/MobileCarController.h"
#include "game/ride/Replay.h"
#include "game/ride/RideNames.h"
#include "game/ride/RunTape.h"
#include "scenes/GameRuntime.h"
#include "scenes/RecordCheck.h"
#include "services/backend/CheckPoolProcess.h"
#include "services/backend/Engines.h"
#include "services/backend/Service.h"
#include "tests/support/Autopilot.h"

namespace mopo {
namespace {

using backend::Json;

struct RecordedRun {
  Replay replay;
  float bestWheelie = 0;  // the run's own longest wheelie, as the bike kept it
};

// Track 0 on bike 0, ridden by the autopilot to its end and recorded by the scene's tape.
std::optional<RecordedRun> rideTrack0() {
  GameRuntime game;
  ProfileStore& p = game.profile();
  p.setInt(keys::maa, 0);
  p.setInt(keys::tutotehty, 1);
  p.setInt(keys::tutorialgame, 1);
  if (!game.engine().loadSceneNow(kRidingScene)) return std::nullopt;
  game.frames(1, 0.f);
  Autopilot pilot(game.engine(), game.uiInput());
  if (!pilot.attach()) return std::nullopt;
  const RunTape* tape = game.engine().scene()->find(Name(ridenames::runtape))->getComponent<RunTape>();
  for (int f = 0; f < 400 * 50 && !tape->recorder()->ended(); ++f) pilot.frame(0.02f);
  if (!tape->recorder()->ended()) return std::nullopt;
  return RecordedRun{tape->recorder()->replay(), pilot.controller()->record};
}

// One recorded run for every test here: riding it takes a while.
const RecordedRun& run() {
  static const std::optional<RecordedRun> r = rideTrack0();
  EXPECT_TRUE(r) << "the autopilot's run on track 0 did not end";
  static const RecordedRun none;
  return r ? *r : none;
}

std::string bytes(const Replay& r) {
  const std::vector<std::uint8_t> b = encodeReplay(r);
  return std::string(b.begin(), b.end());
}

// SQLite with the checks in worker processes, mopo-server's own.
struct SqliteInWorkers : test::SqliteEngine {
  static constexpr const char* kName = "sqlite_in_workers";
  static constexpr bool kInWorkers = true;
};

template <typename E>
constexpr bool inWorkers = requires { E::kInWorkers; };

backend::CheckProcess serverWorker() {
  return backend::CheckProcess{MOPO_SERVER_BINARY, {backend::kCheckWorkerFlag}, std::chrono::seconds(30)};
}

template <typename E>
class RecordCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    where_ = E::fresh();
    if (where_.empty()) GTEST_SKIP() << "PostgreSQL 15 is not installed";
    storage_ = E::open(where_);
    backend::ServiceConfig config;
    config.ticketRate = config.addressRate = 0;
    config.checker = &checker_;
    if (inWorkers<E>) config.checkProcess = serverWorker();
    service_ = std::make_unique<backend::Service>(*storage_, clock_, config);
    const Json login{{"title", "mopo"}, {"customId", "player-one"}, {"create", true}};
    ticket_ = Json::parse(service_->handle({backend::path::kLogin, login.dump(), "", "x"}).body)["ticket"];
  }
  void TearDown() override {
    service_.reset();
    storage_.reset();
    if (!where_.empty()) E::discard(where_);
  }
  Json call(const char* path, const Json& body) {
    return Json::parse(service_->handle({path, body.dump(), "Bearer " + ticket_, "x"}).body, nullptr, false);
  }

  std::string where_;
  backend::SystemClock clock_;
  ReplayRecordChecker checker_;
  std::unique_ptr<backend::Storage> storage_;
  std::unique_ptr<backend::Service> service_;
  std::string ticket_;
};

using SetUps = ::testing::Types<test::SqliteEngine, test::PostgresEngine, SqliteInWorkers>;
TYPED_TEST_SUITE(RecordCheck, SetUps, test::EngineNames);

TYPED_TEST(RecordCheck, TheRealRunIsStoredAndForgedOrTamperedOnesAreRefused) {
  const RecordedRun& real = run();
  ASSERT_GT(real.bestWheelie, 1.f) << "the autopilot rode no wheelie";
  const std::int32_t reached = statisticValue(real.bestWheelie);

  Replay tampered = real.replay;  // the throttle held longer somewhere: another run, its checksum made anew
  for (std::size_t i = tampered.pedals.size() / 2; i < tampered.pedals.size(); ++i) {
    if (tampered.pedals[i].pedal == 1 && i + 1 < tampered.pedals.size() && tampered.pedals[i + 1].count > 5) {
      tampered.pedals[i].count += 5;
      tampered.pedals[i + 1].count -= 5;
      break;
    }
  }
  ASSERT_NE(tampered, real.replay);
  std::string damaged = bytes(real.replay);
  damaged[damaged.size() / 2] ^= 0x10;
  Replay other = real.replay;
  other.simulationVersion = kSimulationVersion + 1;

  struct Case {
    const char* statistic;
    std::int32_t value;
    std::string replay;
    const char* reason;  // empty: stored
  } cases[] = {
      {"0", reached + 50, bytes(real.replay), backend::refusal::kNotReached},  // a forged value
      {"0", reached, bytes(tampered), backend::refusal::kBadReplay},
      {"0", reached, damaged, backend::refusal::kBadReplay},
      {"0", reached, bytes(other), backend::refusal::kOtherVersion},
      {"2", reached, bytes(real.replay), backend::refusal::kNotThisStatistic},  // bike 1's board
      {"chase", 1, bytes(real.replay), backend::refusal::kNotThisStatistic},
      {"0", reached, bytes(real.replay), ""},
      {"1", reached, bytes(real.replay), ""},  // bike 0's board
      {"1", reached + 1, bytes(real.replay), backend::refusal::kNotReached},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.statistic) + " = " + std::to_string(c.value));
    const Json item{{"name", c.statistic}, {"value", c.value}, {"replay", backend::base64Encode(c.replay)}};
    const Json answer = this->call(backend::path::kStatistics, {{"statistics", Json::array({item})}});
    const std::string reason = answer["refused"].empty() ? "" : answer["refused"][0]["reason"].get<std::string>();
    EXPECT_EQ(reason, c.reason) << answer.dump();
  }
  // Only the real value is on the boards its run can set.
  for (const char* statistic : {"0", "1", "2", "chase"}) {
    const Json board = this->call(backend::path::kLeaderboard, {{"statistic", statistic}, {"start", 0}, {"count", 10}});
    const bool real = std::string(statistic) == "0" || std::string(statistic) == "1";
    ASSERT_EQ(board["entries"].size(), real ? 1u : 0u) << statistic;
    if (real) {
      EXPECT_EQ(board["entries"][0]["value"], reached);
    }
  }
  // Another rider sending this run as theirs is refused as a copy.
  const Json login{{"title", "mopo"}, {"customId", "player-two"}, {"create", true}};
  const std::string second = Json::parse(this->service_->handle({backend::path::kLogin, login.dump(), "", "x"}).body)["ticket"];
  const Json item{{"name", "0"}, {"value", reached}, {"replay", backend::base64Encode(bytes(real.replay))}};
  const Json copied = Json::parse(this->service_->handle({backend::path::kStatistics,
                                                          Json{{"statistics", Json::array({item})}}.dump(),
                                                          "Bearer " + second, "x"})
                                      .body);
  ASSERT_EQ(copied["refused"].size(), 1u) << copied.dump();
  EXPECT_EQ(copied["refused"][0]["reason"], backend::refusal::kCopied);
  // The stored row hands out the very replay, which rides again as a ghost would.
  const Json row = this->call(backend::path::kReplay, {{"statistic", "0"}, {"rank", 1}});
  backend::ReplayReply reply;
  ASSERT_TRUE(backend::parseReply(row, reply)) << row.dump();
  EXPECT_EQ(reply.replay, bytes(real.replay));
  EXPECT_EQ(reply.entry.value, reached);
}

// A worker's verdict is the checker's own, to the run identity that finds copies.
TEST(RecordCheckInWorkers, AWorkersVerdictsAreTheCheckersOwn) {
  const RecordedRun& real = run();
  const std::int32_t reached = statisticValue(real.bestWheelie);
  std::string damaged = bytes(real.replay);
  damaged[damaged.size() / 2] ^= 0x10;
  const backend::CheckJob jobs[] = {
      {"0", reached, bytes(real.replay)},
      {"0", reached + 50, bytes(real.replay)},
      {"0", reached, damaged},
      {"2", reached, bytes(real.replay)},
  };
  ReplayRecordChecker checker;
  ASSERT_TRUE(checker.check(jobs[0].statistic, jobs[0].value, jobs[0].replay).accepted);
  backend::ProcessLane lane(serverWorker());
  for (const auto& job : jobs) {
    SCOPED_TRACE(job.statistic + " = " + std::to_string(job.value));
    const backend::Verdict here = checker.check(job.statistic, job.value, job.replay);
    const backend::Verdict there = lane.check(job);
    EXPECT_EQ(there.accepted, here.accepted);
    EXPECT_EQ(there.reason, here.reason);
    EXPECT_EQ(there.message, here.message);
    EXPECT_EQ(there.run, here.run);
  }
}

}  // namespace
}  // namespace mopo
