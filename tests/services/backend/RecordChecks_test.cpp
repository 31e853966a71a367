// Records the back-end has checked: every statistic value is re-run from the replay sent with it by a
// checker before it is stored, on a bounded pool of threads; refused values are listed in the answer,
// never stored and never shown; board rows hand out their replays. The checker here is a stand-in with
// a replay format of its own (the game's real one is checked in the scene tests).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Engines.h"
#include "services/backend/CheckPool.h"
#include "services/backend/Service.h"

namespace mopo::backend {
namespace {

using test::BothEngines;
using test::EngineNames;

constexpr char kVersion = 7;

// A stand-in replay: 'R', the simulation version, the value its run reaches (4 bytes), some bytes of
// pedal input (zeros and 0xff included, so they must survive the trip as bytes), and an xor check byte.
std::string fakeReplay(std::int32_t reaches, char version = kVersion) {
  std::string r = {'R', version};
  r.append(reinterpret_cast<const char*>(&reaches), 4);
  r += std::string("\0\xff\x01 pedals\n", 11);
  char x = 0;
  for (char c : r) x ^= c;
  return r + x;
}

class FakeChecker final : public RecordChecker {
 public:
  Verdict check(std::string_view statistic, std::int32_t value, std::string_view replay) override {
    ++checks;
    char x = 0;
    for (char c : replay) x ^= c;
    if (replay.size() < 7 || replay[0] != 'R' || x != 0) return Verdict::refuse(refusal::kBadReplay, "damaged");
    if (replay[1] != kVersion) return Verdict::refuse(refusal::kOtherVersion, "another simulation");
    if (statistic == "nobody") return Verdict::refuse(refusal::kUnknownStatistic, "no run sets it");
    std::int32_t reaches = 0;
    std::memcpy(&reaches, replay.data() + 2, 4);
    if (reaches < value) return Verdict::refuse(refusal::kNotReached, "the run reaches " + std::to_string(reaches));
    return Verdict::accept(std::string(replay));  // the run is its bytes here
  }
  std::atomic<int> checks{0};
};

struct Answer {
  int status = 0;
  Json body;
  std::string code() const { return body.is_object() ? body.value("error", std::string()) : ""; }
};

Json stat(const std::string& name, std::int64_t value, const std::optional<std::string>& replay = std::nullopt) {
  Json j{{"name", name}, {"value", value}};
  if (replay) j["replay"] = base64Encode(*replay);
  return j;
}

template <typename E>
class RecordChecksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    where_ = E::fresh();
    if (where_.empty()) GTEST_SKIP() << "PostgreSQL 15 is not installed (/usr/lib/postgresql/15/bin)";
    clock_.setSeconds(1798286400);  // 26 Dec 2026, 12:00 UTC
    storage_ = E::open(where_);
    start(&checker_);
  }
  void TearDown() override {
    service_.reset();
    storage_.reset();
    if (!where_.empty()) E::discard(where_);
  }
  // A service on the same storage, checking with `checker` (none: storing values as sent).
  void start(RecordChecker* checker) {
    service_.reset();
    ServiceConfig config;
    config.ticketRate = 0, config.addressRate = 0;
    config.checker = checker;
    config.checkThreads = 2;
    service_ = std::make_unique<Service>(*storage_, clock_, config);
  }
  void reopen() {
    service_.reset();
    storage_ = E::open(where_);
    start(&checker_);
  }
  Answer call(const char* path, const Json& body, const std::string& ticket) {
    ServiceReply r = service_->handle({path, body.dump(), "Bearer " + ticket, "127.0.0.1"});
    return {r.status, Json::parse(r.body, nullptr, false)};
  }
  std::string player(const std::string& id, const std::string& name) {
    ServiceReply r = service_->handle({path::kLogin, Json{{"title", "mopo"}, {"customId", id}, {"create", true}}.dump(), "", "x"});
    const std::string t = Json::parse(r.body)["ticket"].get<std::string>();
    EXPECT_EQ(call(path::kDisplayName, {{"name", name}}, t).status, 200);
    return t;
  }
  Answer update(const std::string& t, Json statistics) { return call(path::kStatistics, {{"statistics", statistics}}, t); }
  std::vector<std::string> rows(const std::string& t, const std::string& statistic) {
    Answer a = call(path::kLeaderboard, {{"statistic", statistic}, {"start", 0}, {"count", 10}}, t);
    std::vector<std::string> out;
    for (const auto& e : a.body.value("entries", Json::array()))
      out.push_back(e["name"].get<std::string>() + ":" + std::to_string(e["value"].get<int>()));
    return out;
  }
  Answer replayAt(const std::string& t, const std::string& statistic, std::int64_t rank) {
    return call(path::kReplay, {{"statistic", statistic}, {"rank", rank}}, t);
  }

  std::string where_;
  ManualClock clock_;
  FakeChecker checker_;
  std::unique_ptr<Storage> storage_;
  std::unique_ptr<Service> service_;
};

TYPED_TEST_SUITE(RecordChecksTest, BothEngines, EngineNames);

TYPED_TEST(RecordChecksTest, OnlyValuesTheirReplayReachesAreStoredAndTheRestAreListedAsRefused) {
  const std::string t = this->player("player-one", "Ann");
  std::string tampered = fakeReplay(900);
  tampered[8] ^= 0x20;  // one byte of the pedal input changed after the run
  struct Case {
    const char* statistic;
    std::int32_t value;
    std::optional<std::string> replay;
    const char* reason;  // empty: stored
  } cases[] = {
      {"0", 120, fakeReplay(120), ""},
      {"1", 99, fakeReplay(120), ""},                              // a run that went further reaches it too
      {"2", 500, fakeReplay(120), refusal::kNotReached},          // a forged value with a real replay
      {"3", 50, std::nullopt, refusal::kNoReplay},
      {"4", 900, tampered, refusal::kBadReplay},
      {"5", 60, fakeReplay(60, kVersion + 1), refusal::kOtherVersion},
      {"nobody", 1, fakeReplay(60), refusal::kUnknownStatistic},
  };
  Json list = Json::array();
  for (const auto& c : cases) list.push_back(stat(c.statistic, c.value, c.replay));
  const Answer a = this->update(t, list);
  ASSERT_EQ(a.status, 200) << a.body.dump();  // the update succeeds whatever was refused
  std::map<std::string, std::string> refused;
  for (const auto& f : a.body["refused"]) refused[f["name"].get<std::string>()] = f["reason"].get<std::string>();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statistic);
    const bool stored = std::string(c.reason).empty();
    EXPECT_EQ(refused.count(c.statistic) ? refused[c.statistic] : "", c.reason);
    EXPECT_EQ(a.body["versions"].contains(c.statistic), stored);
    const std::vector<std::string> shown = stored ? std::vector<std::string>{"Ann:" + std::to_string(c.value)}
                                                  : std::vector<std::string>{};
    EXPECT_EQ(this->rows(t, c.statistic), shown);
  }
  EXPECT_EQ(this->checker_.checks.load(), 6) << "a value without a replay needs no re-run";
  // After a restart the boards load from storage: still only what was checked.
  this->reopen();
  const std::string again = this->player("player-one", "Ann");
  EXPECT_EQ(this->rows(again, "0"), std::vector<std::string>{"Ann:120"});
  EXPECT_TRUE(this->rows(again, "2").empty());
}

TYPED_TEST(RecordChecksTest, ABoardRowHandsOutTheReplayThatSetItsValue) {
  const std::string ann = this->player("player-aaa", "Ann");
  const std::string bob = this->player("player-bbb", "Bob");
  ASSERT_EQ(this->update(ann, Json::array({stat("chase", 300, fakeReplay(300))})).status, 200);
  ASSERT_EQ(this->update(bob, Json::array({stat("chase", 200, fakeReplay(250))})).status, 200);
  // Ann's better run replaces her replay along with her value.
  ASSERT_EQ(this->update(ann, Json::array({stat("chase", 310, fakeReplay(311))})).status, 200);
  ASSERT_EQ(this->rows(bob, "chase"), (std::vector<std::string>{"Ann:310", "Bob:200"}));

  for (int rank : {1, 2}) {
    const Answer a = this->replayAt(bob, "chase", rank);
    ASSERT_EQ(a.status, 200) << a.body.dump();
    ReplayReply r;
    ASSERT_TRUE(parseReply(a.body, r));
    EXPECT_EQ(r.entry.rank, rank);
    EXPECT_EQ(r.replay, rank == 1 ? fakeReplay(311) : fakeReplay(250));
    EXPECT_EQ(*r.entry.name, rank == 1 ? "Ann" : "Bob");
    // The same row asked for by its player.
    const Answer byPlayer = this->call(path::kReplay, {{"statistic", "chase"}, {"player", r.entry.player}}, ann);
    EXPECT_EQ(byPlayer.body["replay"], a.body["replay"]);
  }
  // Bob sends Ann's run, fetched from the board, as his own: refused, his value stays.
  const Answer copy = this->update(bob, Json::array({stat("chase", 311, fakeReplay(311))}));
  ASSERT_EQ(copy.status, 200);
  ASSERT_EQ(copy.body["refused"].size(), 1u);
  EXPECT_EQ(copy.body["refused"][0]["reason"], refusal::kCopied);
  EXPECT_EQ(this->rows(bob, "chase"), (std::vector<std::string>{"Ann:310", "Bob:200"}));
  // Ann sending her own run again is no copy.
  EXPECT_TRUE(this->update(ann, Json::array({stat("chase", 311, fakeReplay(311))})).body["refused"].empty());
  EXPECT_EQ(this->replayAt(bob, "chase", 3).code(), code::kNotFound);
  EXPECT_EQ(this->replayAt(bob, "packet", 1).code(), code::kNotFound);
  EXPECT_EQ(this->call(path::kReplay, {{"statistic", "chase"}, {"rank", 1}, {"player", 1}}, bob).code(),
            code::kInvalidArgument);
  EXPECT_EQ(this->call(path::kReplay, {{"statistic", "chase"}, {"rank", 0}}, bob).code(), code::kInvalidArgument);
}

TYPED_TEST(RecordChecksTest, ValuesStoredBeforeRecordsWereCheckedAreNeverShownAndGiveWayToCheckedOnes) {
  const std::string t = this->player("player-one", "Ann");
  this->start(nullptr);  // a server from before the checks
  ASSERT_EQ(this->update(t, Json::array({stat("7", 800), stat("8", 40)})).status, 200);
  ASSERT_EQ(this->rows(t, "7"), std::vector<std::string>{"Ann:800"});
  EXPECT_EQ(this->replayAt(t, "7", 1).code(), code::kNoReplay);

  this->start(&this->checker_);
  EXPECT_TRUE(this->rows(t, "7").empty());
  // A checked value below the old one takes its place, and then only higher checked values beat it.
  ASSERT_EQ(this->update(t, Json::array({stat("7", 300, fakeReplay(300))})).status, 200);
  ASSERT_EQ(this->update(t, Json::array({stat("7", 250, fakeReplay(260))})).status, 200);
  EXPECT_EQ(this->rows(t, "7"), std::vector<std::string>{"Ann:300"});
  EXPECT_EQ(this->replayAt(t, "7", 1).body["replay"], base64Encode(fakeReplay(300)));
  this->reopen();
  const std::string again = this->player("player-one", "Ann");
  EXPECT_EQ(this->rows(again, "7"), std::vector<std::string>{"Ann:300"});
  EXPECT_TRUE(this->rows(again, "8").empty());
}

TEST(RecordChecksProtocol, ReplaysTravelAsBase64WithinTheirLimits) {
  for (const std::string& bytes : {std::string(), std::string("a"), std::string("ab"), std::string("abc"),
                                  std::string("\0\xff\x80", 3), fakeReplay(5)})
    EXPECT_EQ(base64Decode(base64Encode(bytes)), bytes);
  EXPECT_EQ(base64Encode("Mopo!"), "TW9wbyE=");
  for (const char* bad : {"TW9wbyE", "TW9w=yE=", "TW9wbyE=\n", "TW9 byE=", "T===", "====", "TW9w\xc3\xa4yE="})
    EXPECT_FALSE(base64Decode(bad)) << bad;

  struct Case {
    const char* what;
    Json replay;
    const char* details;  // empty: accepted
  } cases[] = {
      {"the largest replay", base64Encode(std::string(kMaxReplayBytes, 'r')), ""},
      {"one byte over", base64Encode(std::string(kMaxReplayBytes + 1, 'r')), "statistics[0].replay"},
      {"not base64", "not base64!", "statistics[0].replay"},
      {"not a text", 12, "statistics[0].replay"},
      {"null, as none", nullptr, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StatisticsRequest r;
    auto e = parse(Json{{"statistics", {{{"name", "0"}, {"value", 1}, {"replay", c.replay}}}}}, r);
    EXPECT_EQ(e ? e->details : "", c.details);
  }
  Json many = Json::array();
  for (std::size_t i = 0; i <= kMaxReplaysPerUpdate; ++i) many.push_back(stat(std::to_string(i), 1, "r"));
  StatisticsRequest r;
  auto e = parse(Json{{"statistics", many}}, r);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->details, "statistics[" + std::to_string(kMaxReplaysPerUpdate) + "].replay");
}

TEST(RecordChecksProtocol, AStatisticsUpdateMayBeLargerThanOtherRequests) {
  const std::string db = test::SqliteEngine::fresh();
  auto storage = test::SqliteEngine::open(db);
  ManualClock clock(1798286400000);
  FakeChecker checker;
  ServiceConfig config;
  config.checker = &checker;
  Service service(*storage, clock, config);
  const Json login{{"title", "mopo"}, {"customId", "player-one"}, {"create", true}};
  const std::string ticket = Json::parse(service.handle({path::kLogin, login.dump(), "", "x"}).body)["ticket"];
  // Fifteen replays of a long run: well over the 64 KiB of other requests.
  Json list = Json::array();
  for (int i = 0; i < 15; ++i) list.push_back(stat(std::to_string(i), 10, fakeReplay(10) + std::string(12000, 'p')));
  const std::string body = Json{{"statistics", list}}.dump();
  ASSERT_GT(body.size(), kMaxBodyBytes);
  EXPECT_EQ(service.handle({path::kStatistics, body, "Bearer " + ticket, "x"}).status, 200);
  EXPECT_EQ(service.handle({path::kDisplayName, body, "Bearer " + ticket, "x"}).status, 413);
  const std::string huge(kMaxStatisticsBodyBytes + 1, ' ');
  EXPECT_EQ(service.handle({path::kStatistics, huge, "Bearer " + ticket, "x"}).status, 413);
  storage.reset();
  test::SqliteEngine::discard(db);
}

// Holds every check until released, counting how many run at once.
class GateChecker final : public RecordChecker {
 public:
  Verdict check(std::string_view, std::int32_t value, std::string_view) override {
    std::unique_lock lock(mutex);
    ++running, ++started;
    peak = std::max(peak, running);
    changed.notify_all();
    changed.wait(lock, [&] { return open; });
    --running;
    return value % 2 ? Verdict::refuse(refusal::kNotReached, "odd") : Verdict::accept();
  }
  void waitStarted(int n) {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return started >= n; });
  }
  void release() {
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }
  std::mutex mutex;
  std::condition_variable changed;
  int running = 0, started = 0, peak = 0;
  bool open = false;
};

TEST(CheckPool, RunsOnItsThreadsOnlyAndRefusesWhatItCannotHold) {
  GateChecker gate;
  constexpr int kThreads = 3;
  constexpr int kQueue = 4;
  CheckPool pool(gate, kThreads, kQueue);
  // The first caller's checks take every thread and all but one place in the queue.
  std::vector<CheckJob> first;
  for (int i = 0; i < kThreads + kQueue - 1; ++i) first.push_back({"0", i, "r"});
  std::vector<Verdict> firstVerdicts, secondVerdicts;
  std::thread caller([&] { firstVerdicts = pool.checkAll(first); });
  gate.waitStarted(kThreads);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // time for a thread too many to show itself
  {
    std::lock_guard lock(gate.mutex);
    EXPECT_EQ(gate.started, kThreads);
  }
  // The second caller gets the last place; its other checks are refused at once.
  std::thread second([&] { secondVerdicts = pool.checkAll(std::vector<CheckJob>(3, CheckJob{"0", 2, "r"})); });
  while (pool.waiting() < static_cast<std::size_t>(kQueue)) std::this_thread::yield();
  gate.release();
  caller.join();
  second.join();
  ASSERT_EQ(firstVerdicts.size(), first.size());
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(firstVerdicts[i].accepted, i % 2 == 0) << i;
  ASSERT_EQ(secondVerdicts.size(), 3u);
  int busy = 0;
  for (const auto& v : secondVerdicts) busy += v.reason == refusal::kBusy;
  EXPECT_EQ(busy, 2);
  EXPECT_EQ(gate.peak, kThreads);
  EXPECT_EQ(pool.peakRunning(), kThreads);
}

}  // namespace
}  // namespace mopo::backend
