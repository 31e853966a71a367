/*
 * Drives a BackendClient through an engine's frames and checks what its handlers receive, mostly
 * against a real back-end and once against a server that stays silent. A request only returns its
 * result through a handler, so the tests send, call settle to run frames, and then read what the
 * handlers stored in locals. Login has to come first, since user data asked for without it is
 * refused. Clients are locals of each test and so are destroyed before the fixture's server and
 * engine.
 */
#include "engine/net/backend/BackendClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "services/backend/EmbeddedBackend.h"
#include "tests/support/LoopbackHttpServer.h"

namespace mopo::net {
namespace {

namespace bk = backend;
using SteadyClock = std::chrono::steady_clock;

// The real back-end on a free loopback port, on a fresh SQLite file.
class LiveServer {
 public:
  LiveServer() {
    char pattern[] = "/tmp/mopo-client-XXXXXX";
    // mkdtemp writes the final name over the X's, so the pattern must be a writable array and not
    // a literal.
    dir_ = mkdtemp(pattern);
    bk::ServiceConfig config;
    config.ticketRate = config.addressRate = 0;
    backend_ = std::make_unique<bk::EmbeddedBackend>(dir_ + "/backend.db", config);
  }
  ~LiveServer() {
    // The back-end goes first, so that its database is no longer in use when the directory is
    // deleted.
    backend_.reset();
    std::filesystem::remove_all(dir_);
  }
  std::string url() const { return backend_->url(); }
  bool running() const { return backend_->running(); }

 private:
  std::string dir_;
  std::unique_ptr<bk::EmbeddedBackend> backend_;
};

class BackendClientTest : public ::testing::Test {
 protected:
  // Runs frames until every request has been handled (5 s of real time at most).
  void settle(BackendClient& c) {
    // The deadline only ends the loop and reports nothing itself; a request still open then shows
    // up in the caller's own expectations.
    const auto end = SteadyClock::now() + std::chrono::seconds(5);
    while (c.pending() > 0 && SteadyClock::now() < end) {
      engine_.frame(1.f / 60.f);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    engine_.frame(1.f / 60.f);
  }
  // The returned handler keeps a reference, so the log must outlive the requests it is passed to.
  // A failure becomes an entry of its own and breaks the expected order.
  std::function<void(const bk::Error&)> record(std::vector<std::string>& log) {
    return [&log](const bk::Error& e) { log.push_back("failed " + e.code); };
  }

  Engine engine_;
  LiveServer server_;
};

TEST_F(BackendClientTest, AChainRunsOnTheMainThreadInOrderOverOneConnection) {
  ASSERT_TRUE(server_.running());
  BackendClient c(engine_, server_.url());
  std::vector<std::string> log;
  const auto main = std::this_thread::get_id();
  // The inner lambda takes any reply type, so one helper serves several calls; it copies the text
  // because the parameter is gone once step returns.
  auto step = [&](std::string what) {
    return [&log, main, what](const auto&) {
      EXPECT_EQ(std::this_thread::get_id(), main);
      log.push_back(what);
    };
  };
  c.login("install-hash-1", true, [&](const bk::LoginReply& r) {
    log.push_back(r.created ? "created" : "found");
    // Sent from the login's handler: it already carries the new ticket.
    c.updateStatistics({{"0", 12}, {"dailywheelie", 95}}, step("stats"), record(log));
    c.updateDisplayName("Gamer17", step("name"), record(log));
    // Expects the effect of the two requests before it: the value 12 under the new name, alone on
    // a fresh database and therefore rank 1. A failed ASSERT leaves only this handler, so "board"
    // would then also be missing from the log.
    c.leaderboard("0", 0, 10, [&](const bk::LeaderboardReply& b) {
      ASSERT_EQ(b.entries.size(), 1u);
      EXPECT_EQ(b.entries[0].name, "Gamer17");
      EXPECT_EQ(b.entries[0].value, 12);
      ASSERT_TRUE(b.own);
      EXPECT_EQ(b.own->rank, 1);
      log.push_back("board");
    }, record(log));
    c.updateUserData({{"coins", "12500"}, {"note", std::string(4096, 'x')}}, step("saved"), record(log));
    c.userData([&](const bk::UserDataReply& d) { log.push_back("coins " + d.data.at("coins")); }, record(log));
  }, record(log));
  EXPECT_TRUE(log.empty());  // never inside the call
  settle(c);
  EXPECT_EQ(log, (std::vector<std::string>{"created", "stats", "name", "board", "saved", "coins 12500"}));
  EXPECT_EQ(c.connectionsOpened(), 1);
  EXPECT_EQ(c.pending(), 0);
}

TEST_F(BackendClientTest, ServerErrorsArriveAsTheirCodeMessageAndDetails) {
  BackendClient c(engine_, server_.url());
  std::optional<bk::Error> before, bad;
  c.userData([](const auto&) { ADD_FAILURE() << "no login yet"; }, [&](const bk::Error& e) { before = e; });
  settle(c);
  ASSERT_TRUE(before);
  EXPECT_EQ(before->code, bk::code::kUnauthorized);
  EXPECT_EQ(before->status, 401);
  EXPECT_FALSE(before->message.empty());

  c.login("install-hash-1", true, nullptr, nullptr);
  settle(c);
  ASSERT_TRUE(c.loggedIn());
  // A count of 101 is refused, and the details name the offending argument.
  c.leaderboard("0", 0, 101, [](const auto&) { ADD_FAILURE(); }, [&](const bk::Error& e) { bad = e; });
  settle(c);
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->code, bk::code::kInvalidArgument);
  EXPECT_EQ(bad->details, "count");
}

TEST_F(BackendClientTest, NoAnswerWithinTheTimeOutFailsAsTimeout) {
  test::LoopbackHttpServer stalled([](const std::string&) { return std::nullopt; });
  BackendClient c(engine_, stalled.url());
  // Must stay well below settle's 5 s, or settle would give up before the client reports the
  // timeout.
  c.timeoutSeconds = 0.3f;
  std::optional<bk::Error> e;
  const auto start = SteadyClock::now();
  c.login("install-hash-1", true, [](const auto&) { ADD_FAILURE(); }, [&](const bk::Error& err) { e = err; });
  settle(c);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->code, bk::code::kTimeout);
  EXPECT_LT(SteadyClock::now() - start, std::chrono::seconds(3));
  EXPECT_EQ(BackendClient::kDefaultTimeoutSeconds, 10.f);

  // A client destroyed while a request waits on the server neither hangs nor runs its handler.
  const auto destroyed = SteadyClock::now();
  {
    BackendClient waiting(engine_, stalled.url());
    waiting.login("install-hash-2", true, [](const auto&) { ADD_FAILURE(); }, [](const auto&) { ADD_FAILURE(); });
    // Time for the request to get under way; no frame runs here, so no handler can be called
    // before the client is destroyed.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // This client keeps the default limit of 10 s, so a destructor that waited it out would fail
  // here.
  EXPECT_LT(SteadyClock::now() - destroyed, std::chrono::seconds(2));
  // A handler left queued in the engine would run in this frame and report a failure.
  engine_.frame(1.f / 60.f);
}

TEST_F(BackendClientTest, ALaterBoardLoadSupersedesAnEarlierOneAndGoneOwnersGetNothing) {
  BackendClient c(engine_, server_.url());
  c.login("install-hash-1", true, nullptr, nullptr);
  settle(c);
  std::vector<std::string> log;
  auto load = [&](const char* stat, const Tracked* owner) {
    // Both loads pass the same last argument, "ranks", while the statistic differs.
    c.leaderboard(stat, 0, 10, [&log, stat](const auto&) { log.push_back(stat); }, nullptr, owner, "ranks");
  };
  load("1", nullptr);
  load("2", nullptr);  // replaces "1" while it is in flight
  {
    auto owner = std::make_unique<Tracked>();
    c.userData([&](const auto&) { log.push_back("data"); }, nullptr, owner.get());
  }  // gone before its answer
  settle(c);
  // Neither "1" nor "data" may appear, yet the dropped requests must still leave the pending count
  // at zero.
  EXPECT_EQ(log, std::vector<std::string>{"2"});
  EXPECT_EQ(c.pending(), 0);
}

TEST_F(BackendClientTest, NoServerIsANetworkFailure) {
  // Relies on nothing listening on loopback port 1, so the connection itself fails.
  BackendClient c(engine_, "http://127.0.0.1:1");
  std::optional<bk::Error> e;
  c.login("install-hash-1", true, nullptr, [&](const bk::Error& err) { e = err; });
  settle(c);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->code, bk::code::kNetwork);
}

}  // namespace
}  // namespace mopo::net
