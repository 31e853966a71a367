/*
 * Exercises Service::handle directly, without HTTP, against real storage and a clock that moves
 * only when a test moves it. The typed tests run for the engines in BothEngines, each on a fresh
 * database that the fixture opens and later discards. A test usually logs in, passes the returned
 * ticket to later calls, and compares the status, error code or board rows. reopen() replaces the
 * service and its storage on the same database, so whatever is still there afterwards came from
 * storage. The plain tests at the end check how writes are assigned to lanes and how two services
 * share one PostgreSQL database.
 */
#include "services/backend/Service.h"

#include <gtest/gtest.h>

#include <ctime>
#include <random>
#include <set>
#include <thread>
#include <memory>
#include <string>

#include "Engines.h"
#include "services/backend/Secrets.h"

namespace mopo::backend {
namespace {

using test::BothEngines;
using test::EngineNames;

// Seconds since 1970 of a UTC date and time.
std::int64_t utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  std::tm t{};
  // struct tm counts years from 1900 and months from 0, so December 2026 is stored as 126 and 11.
  // timegm reads the fields as UTC, whereas mktime would apply the machine's time zone and shift
  // the edges of the boards.
  t.tm_year = y - 1900, t.tm_mon = mo - 1, t.tm_mday = d, t.tm_hour = h, t.tm_min = mi, t.tm_sec = s;
  return timegm(&t);
}

struct Answer {
  int status = 0;
  Json body;
  // An answer without an error, or one whose body is not an object, gives an empty string, so a
  // test can compare codes without checking the body first.
  std::string code() const { return body.is_object() ? body.value("error", std::string()) : ""; }
};

// The fixture for one engine E, which supplies fresh(), open() and discard(). The tests are
// templates as well, so they have to reach its members through this->.
template <typename E>
class ServiceTest : public ::testing::Test {
 protected:
  // When the engine is not installed, the skip returns before anything is opened and the test body
  // does not run. TearDown still does, which is why it checks where_.
  void SetUp() override {
    where_ = E::fresh();
    if (where_.empty()) GTEST_SKIP() << "PostgreSQL 15 is not installed (/usr/lib/postgresql/15/bin)";
    clock_.setSeconds(utc(2026, 12, 26, 12));
    // Rates of 0 switch the limits off. The clock stands still between requests, so an allowance
    // would never refill and longer tests would run into 429.
    config_.ticketRate = 0;
    config_.addressRate = 0;
    open();
  }
  void TearDown() override {
    // The service works on the storage by reference, so it goes first; the storage is closed
    // before its database is discarded.
    service_.reset();
    storage_.reset();
    if (!where_.empty()) E::discard(where_);
  }
  // The storage must exist before the service that is built on it. The service is built from
  // config_ as it stands now, so a test that changes the settings calls reopen() afterwards.
  void open() {
    storage_ = E::open(where_);
    service_ = std::make_unique<Service>(*storage_, clock_, config_);
  }
  // Stands for a restart of the server: whatever the service held in memory is dropped, while the
  // database, the clock's time and the settings stay.
  void reopen() {
    service_.reset();
    storage_.reset();
    open();
  }

  // Takes the body as text so that tests can send broken JSON. An empty ticket sends no
  // authorization at all. The address is the same for all calls, so they draw on one address
  // allowance. An unparsable answer becomes a discarded value and does not throw.
  Answer callRaw(const char* path, const std::string& body, const std::string& ticket = "") {
    ServiceReply r = service_->handle({path, body, ticket.empty() ? "" : "Bearer " + ticket, "127.0.0.1"});
    return {r.status, Json::parse(r.body, nullptr, false)};
  }
  Answer call(const char* path, const Json& body, const std::string& ticket = "") {
    return callRaw(path, body.dump(), ticket);
  }
  // Reports a failure but returns an empty ticket and does not throw, so later calls in the test
  // go out unauthenticated and fail with 401. An id that already has an account logs in to it
  // again.
  std::string login(const std::string& id, bool create = true) {
    Answer a = call(path::kLogin, {{"title", "mopo"}, {"customId", id}, {"create", create}});
    EXPECT_EQ(a.status, 200) << a.body.dump();
    return a.status == 200 ? a.body["ticket"].get<std::string>() : "";
  }
  // The nested braces build a list holding one object with name and value. The value is 64 bits
  // wide so that tests can pass numbers at the edges of the 32-bit range without overflow on the
  // way.
  Answer send(const std::string& ticket, const std::string& stat, std::int64_t value) {
    return call(path::kStatistics, {{"statistics", {{{"name", stat}, {"value", value}}}}}, ticket);
  }
  Answer board(const std::string& ticket, const std::string& stat, int start = 0, int count = 10) {
    return call(path::kLeaderboard, {{"statistic", stat}, {"start", start}, {"count", count}}, ticket);
  }
  // "name:value" of each row, in order.
  std::vector<std::string> rows(const Answer& a) {
    // An error answer has no entries and gives an empty list. A player without a display name is
    // shown as "-", so one with the value -3 reads "-:-3".
    std::vector<std::string> out;
    for (const auto& e : a.body.value("entries", Json::array()))
      out.push_back((e["name"].is_null() ? std::string("-") : e["name"].get<std::string>()) + ":" +
                    std::to_string(e["value"].get<int>()));
    return out;
  }
  // Logs in and sets the display name, then returns the ticket. Calling it again with the same id
  // renews the ticket of the same account.
  std::string player(const std::string& id, const std::string& name) {
    std::string t = login(id);
    EXPECT_EQ(call(path::kDisplayName, {{"name", name}}, t).status, 200);
    return t;
  }

  std::string where_;
  ManualClock clock_;
  ServiceConfig config_;
  // Declared before service_, because members are destroyed in reverse order and the service must
  // not outlive the storage it refers to.
  std::unique_ptr<Storage> storage_;
  std::unique_ptr<Service> service_;
};

TYPED_TEST_SUITE(ServiceTest, BothEngines, EngineNames);

TYPED_TEST(ServiceTest, LoginCreatesOnceAndStoresOnlyHashes) {
  Answer first = this->call(path::kLogin, {{"title", "mopo"}, {"customId", "player-one"}, {"create", true}});
  ASSERT_EQ(first.status, 200);
  EXPECT_TRUE(first.body["created"].get<bool>());
  const std::string ticket = first.body["ticket"];
  EXPECT_EQ(ticket.size(), 64u);  // 256 random bits
  Answer again = this->call(path::kLogin, {{"title", "mopo"}, {"customId", "player-one"}, {"create", true}});
  EXPECT_FALSE(again.body["created"].get<bool>());
  EXPECT_EQ(again.body["playerId"], first.body["playerId"]);
  // A repeated login finds the same player but issues a new ticket.
  EXPECT_NE(again.body["ticket"], first.body["ticket"]);

  // Looks past the service into the storage: the plain ticket and the plain identifier find
  // nothing there, while their SHA-256 hashes do.
  EXPECT_FALSE(this->storage_->findSession(ticket));
  EXPECT_TRUE(this->storage_->findSession(sha256Hex(ticket)));
  EXPECT_FALSE(this->storage_->findAccount("mopo", "player-one"));
  EXPECT_TRUE(this->storage_->findAccount("mopo", sha256Hex("player-one")));

  Answer missing = this->call(path::kLogin, {{"title", "mopo"}, {"customId", "nobody-here"}, {"create", false}});
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.code(), code::kAccountNotFound);
  // create is true here and the identifier is known under another title, yet the unknown title
  // alone is enough for the refusal.
  Answer title = this->call(path::kLogin, {{"title", "other"}, {"customId", "player-one"}, {"create", true}});
  EXPECT_EQ(title.status, 404);
  EXPECT_EQ(title.code(), code::kUnknownTitle);
}

TYPED_TEST(ServiceTest, RequestsWithoutAValidTicketAreRefusedAndChangeNothing) {
  const std::string good = this->login("player-one");
  struct Case {
    const char* what;
    // The second ticket has the right length but was never issued. The third is what the storage
    // keeps: a presented ticket is hashed before the lookup, so presenting the hash looks up the
    // hash of a hash and finds nothing.
    std::string ticket;
  } cases[] = {{"no ticket", ""}, {"unknown ticket", std::string(64, 'a')}, {"the hash itself", sha256Hex(good)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Answer a = this->send(c.ticket, "0", 50);
    EXPECT_EQ(a.status, 401);
    EXPECT_EQ(a.code(), code::kUnauthorized);
    EXPECT_EQ(this->call(path::kUserDataUpdate, {{"data", {{"coins", "1"}}}}, c.ticket).status, 401);
    EXPECT_EQ(this->call(path::kDisplayName, {{"name", "Mallory"}}, c.ticket).status, 401);
  }
  // Read with the valid ticket, to show that the refused calls left neither a score nor user data
  // behind.
  Answer b = this->board(good, "0");
  EXPECT_EQ(b.body["total"], 0);
  EXPECT_TRUE(this->call(path::kUserDataGet, Json::object(), good).body["data"].empty());
}

TYPED_TEST(ServiceTest, TicketsLastOneHourAndSurviveARestart) {
  const std::string t = this->login("player-one");
  // One second before the hour is over the ticket still works; at exactly 3600 s it is refused.
  // The request in between does not extend it.
  this->clock_.advanceSeconds(3599);
  this->reopen();  // the ticket is read back from storage
  EXPECT_EQ(this->send(t, "0", 1).status, 200);
  this->clock_.advanceSeconds(1);
  EXPECT_EQ(this->send(t, "0", 2).status, 401);
}

TYPED_TEST(ServiceTest, AStatisticKeepsItsHighestValue) {
  const std::string t = this->player("player-one", "Ann");
  // The board goes -5, 10, 10, 12, 12. A negative first value is accepted, and a value below the
  // best is answered with 200 like the others, though it changes nothing.
  for (int v : {-5, 10, 5, 12, 11}) ASSERT_EQ(this->send(t, "3", v).status, 200);
  // The same name twice in one update counts once, with the higher value.
  ASSERT_EQ(this->call(path::kStatistics,
                       {{"statistics", {{{"name", "4"}, {"value", 7}}, {{"name", "4"}, {"value", 3}}}}}, t)
                .status,
            200);
  EXPECT_EQ(this->rows(this->board(t, "3")), std::vector<std::string>{"Ann:12"});
  EXPECT_EQ(this->rows(this->board(t, "4")), std::vector<std::string>{"Ann:7"});
  this->reopen();
  EXPECT_EQ(this->rows(this->board(this->login("player-one"), "3")), std::vector<std::string>{"Ann:12"});
}

TYPED_TEST(ServiceTest, BoardsOrderByValueThenWhoReachedItFirst) {
  const std::string a = this->player("player-aaa", "Ann");
  const std::string b = this->player("player-bbb", "Bob");
  const std::string c = this->player("player-ccc", "Cid");
  const std::string d = this->login("player-ddd");  // no display name
  // The clock does not move during these writes, so the order of the tie cannot come from the
  // time; it has to come from the order in which the writes arrived.
  this->send(a, "0", 100);
  this->send(b, "0", 200);
  this->send(c, "0", 90);
  this->send(c, "0", 100);  // reaches 100 after Ann
  this->send(d, "0", -3);
  Answer full = this->board(a, "0");
  EXPECT_EQ(this->rows(full), (std::vector<std::string>{"Bob:200", "Ann:100", "Cid:100", "-:-3"}));
  // Equal values do not share a rank: Cid has the same 100 as Ann but stands third, because Ann
  // reached it first.
  EXPECT_EQ(full.body["entries"][2]["rank"], 3);
  EXPECT_EQ(full.body["total"], 4);
  // A board that never restarts has no next reset and stays at version 0.
  EXPECT_TRUE(full.body["nextReset"].is_null());
  EXPECT_EQ(full.body["version"], 0);

  // The asker's own entry comes with the answer even when outside the rows asked.
  Answer top = this->board(c, "0", 0, 1);
  // One row was asked for and Cid is not in it, so rank 3 and value 100 can only come from the
  // separate own entry.
  EXPECT_EQ(this->rows(top), std::vector<std::string>{"Bob:200"});
  EXPECT_EQ(top.body["own"]["rank"], 3);
  EXPECT_EQ(top.body["own"]["value"], 100);
  // start counts from 0, so 2 skips Bob and Ann and begins with rank 3. A start at or beyond the
  // last row, like 4 of 4 below, gives no rows.
  Answer page = this->board(a, "0", 2, 10);
  EXPECT_EQ(this->rows(page), (std::vector<std::string>{"Cid:100", "-:-3"}));
  EXPECT_TRUE(this->board(a, "0", 4, 10).body["entries"].empty());
  EXPECT_TRUE(this->board(a, "never-written").body["entries"].empty());

  // Ties keep their order across a restart, which rebuilds the board from storage.
  this->reopen();
  EXPECT_EQ(this->rows(this->board(this->login("player-aaa"), "0")),
            (std::vector<std::string>{"Bob:200", "Ann:100", "Cid:100", "-:-3"}));
}

// Many requests at once share group commits, several writes of one player in one, and spread over
// the writers: each player keeps its highest value, and the board in memory orders the ties as the
// stored one rebuilt after a restart does.
TYPED_TEST(ServiceTest, ConcurrentWritesKeepEachPlayersHighestAndTheStoredOrder) {
  // That makes 8 x 16 x 30 = 3840 writes, which arrive from eight threads at once on the one
  // service.
  constexpr int kPlayers = 16, kThreads = 8, kRounds = 30;
  std::vector<std::string> tickets;
  for (int i = 0; i < kPlayers; ++i) tickets.push_back(this->player("player-" + std::to_string(100 + i), "P" + std::to_string(i)));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // Each thread has its own generator, which needs no locking, and the fixed seeds make the
      // values the same in each run.
      std::mt19937 random(static_cast<unsigned>(t));
      // Every thread walks the players in the same order, so one player's writes meet in a batch.
      for (int r = 0; r < kRounds; ++r)
        for (int i = 0; i < kPlayers; ++i) {
          // For each player exactly one thread in exactly one round sends 50, and the other values
          // are at most 49. Player 9, for example, gets it from thread 9 % 8 = 1 in round 63 % 30
          // = 3. All players thus end on the same value, and their order depends purely on who
          // reached it first.
          const bool best = t == i % kThreads && r == (i * 7) % kRounds;
          EXPECT_EQ(this->send(tickets[i], "0", best ? 50 : static_cast<int>(random() % 50)).status, 200);
        }
    });
  for (auto& th : threads) th.join();
  // Asks for 100 rows, since the default of 10 would cut off the 16 players. This is the order
  // held in memory, taken before the restart.
  const std::vector<std::string> live = this->rows(this->board(tickets[0], "0", 0, 100));
  ASSERT_EQ(live.size(), static_cast<std::size_t>(kPlayers));
  for (const auto& row : live) EXPECT_TRUE(row.ends_with(":50")) << row;
  this->reopen();
  // Comparing the full list checks the order of the ties as well as the values: all rows end in
  // 50, so a rebuild that broke ties differently would show here.
  EXPECT_EQ(this->rows(this->board(this->login("player-100"), "0", 0, 100)), live);
}

TYPED_TEST(ServiceTest, PeriodicBoardsStartAfreshAtTheirEdge) {
  // All three edges lie at midnight UTC. The cases run in order of time, so the clock only moves
  // forward, and the one for "chase" falls at the end of both a month and a year.
  struct Case {
    const char* statistic;
    std::int64_t lastSecond;  // the last second of the old version
  } cases[] = {
      {"dailywheelie", utc(2026, 12, 26, 23, 59, 59)},
      {"packet", utc(2026, 12, 27, 23, 59, 59)},  // Sunday; Monday 28th starts the new week
      {"chase", utc(2026, 12, 31, 23, 59, 59)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statistic);
    this->clock_.setSeconds(c.lastSecond);
    // Each case logs in again, since the clock has jumped by a day or more and the earlier ticket
    // has run out.
    const std::string t = this->player("player-one", "Ann");
    ASSERT_EQ(this->send(t, c.statistic, 40).status, 200);
    Answer before = this->board(t, c.statistic);
    EXPECT_EQ(this->rows(before), std::vector<std::string>{"Ann:40"});
    // nextReset names the first second of the new version, not the last one of the old: with the
    // last second at 23:59:59 it is the midnight right after.
    EXPECT_EQ(before.body["nextReset"], c.lastSecond + 1);
    const std::int64_t oldVersion = before.body["version"];

    // One second is enough for the change. The ticket is still valid, and the board restarts
    // without the service being reopened.
    this->clock_.setSeconds(c.lastSecond + 1);
    Answer after = this->board(t, c.statistic);
    EXPECT_TRUE(after.body["entries"].empty());
    // Versions follow each other without gaps, so the previous board is the current version minus
    // one. The asker has no own entry until sending a value to the new board.
    EXPECT_EQ(after.body["version"], oldVersion + 1);
    EXPECT_TRUE(after.body["own"].is_null());
    ASSERT_EQ(this->send(t, c.statistic, 7).status, 200);  // a lower value counts on the new board
    EXPECT_EQ(this->rows(this->board(t, c.statistic)), std::vector<std::string>{"Ann:7"});

    int kept = 0;  // the old version stays stored
    // Reads the old version straight from storage, where the 40 must still exist although the
    // current board no longer shows it.
    this->storage_->scanBoard("mopo", c.statistic, oldVersion, [&](const ScoreChange& s) { kept += s.value == 40; });
    EXPECT_EQ(kept, 1);
  }
  // Every other statistic never restarts.
  this->send(this->login("player-one"), "5", 9);
  // 400 days is more than a year, so a daily, weekly, monthly or yearly edge would have been
  // crossed. The ticket has long expired, hence the new login below.
  this->clock_.advanceSeconds(400 * 86400);
  Answer later = this->board(this->login("player-one"), "5");
  EXPECT_EQ(this->rows(later), std::vector<std::string>{"Ann:9"});
  EXPECT_EQ(later.body["version"], 0);
}

TYPED_TEST(ServiceTest, PastVersionsAnswerTheirRowsAndUnknownVersionsAreRefused) {
  struct Case {
    const char* statistic;
    std::int64_t lastSecond;  // the last second of the version asked for later
  } cases[] = {
      {"dailywheelie", utc(2026, 12, 26, 23, 59, 59)},
      {"packet", utc(2026, 12, 27, 23, 59, 59)},
      {"chase", utc(2026, 12, 31, 23, 59, 59)},
  };
  // Like board() but with a version. It is taken as JSON, not as a number, so that the last part
  // of the test can also send text and fractions.
  auto versioned = [this](const std::string& t, const std::string& stat, const Json& version) {
    return this->call(path::kLeaderboard, {{"statistic", stat}, {"start", 0}, {"count", 10}, {"version", version}}, t);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statistic);
    this->clock_.setSeconds(c.lastSecond);
    const std::string ann = this->player("player-ann", "Ann");
    const std::string bob = this->player("player-bob", "Bob");
    // The old version gets Ann 50 and Bob 80. After the edge only Ann sends a value, 5, so the two
    // versions differ in both rows and scores and cannot be mistaken for each other.
    this->send(ann, c.statistic, 50);
    this->send(bob, c.statistic, 80);
    const std::int64_t old = this->board(ann, c.statistic).body["version"];
    this->clock_.setSeconds(c.lastSecond + 1);
    this->send(ann, c.statistic, 5);

    // The past board in the shape of the current one, warm and after a restart that reads it from storage;
    // asking for it does not disturb the current board.
    for (int pass = 0; pass < 2; ++pass) {
      // The first pass asks the service that took the writes, the second one that was just
      // reopened. Ann's ticket holds for both, as the clock does not move in between.
      Answer past = versioned(ann, c.statistic, old);
      ASSERT_EQ(past.status, 200) << past.body.dump();
      EXPECT_EQ(this->rows(past), (std::vector<std::string>{"Bob:80", "Ann:50"}));
      EXPECT_EQ(past.body["version"], old);
      // A past version reports the moment it ended itself, not the next edge of the current board.
      EXPECT_EQ(past.body["nextReset"], c.lastSecond + 1);
      EXPECT_EQ(past.body["total"], 2);
      EXPECT_EQ(past.body["own"]["rank"], 2);
      EXPECT_EQ(this->rows(this->board(ann, c.statistic)), std::vector<std::string>{"Ann:5"});
      // Naming the current version, old + 1, gives the same rows as leaving the version out.
      EXPECT_EQ(this->rows(versioned(ann, c.statistic, old + 1)), std::vector<std::string>{"Ann:5"});
      this->reopen();
    }
    const std::string t = this->login("player-ann");
    // The clock stands at the start of version old + 1, so old + 2 has not begun. It is refused
    // with 404, not answered as an empty board.
    Answer future = versioned(t, c.statistic, old + 2);
    EXPECT_EQ(future.status, 404);
    EXPECT_EQ(future.code(), code::kUnknownVersion);
    EXPECT_TRUE(versioned(t, c.statistic, old - 400).body["entries"].empty());  // before anyone rode it
  }
  // A board that never restarts has version 0 only; a version must be a whole number from 0.
  const std::string t = this->login("player-ann");
  this->send(t, "3", 12);
  EXPECT_EQ(this->rows(versioned(t, "3", 0)), std::vector<std::string>{"Ann:12"});
  EXPECT_EQ(versioned(t, "3", 1).code(), code::kUnknownVersion);
  // These are not valid versions at all and give 400, unlike a well-formed number that names no
  // existing version, which is reported as unknown.
  for (const Json& bad : {Json(-1), Json("yesterday"), Json(1.5)}) {
    Answer a = versioned(t, "dailywheelie", bad);
    EXPECT_EQ(a.status, 400) << bad.dump();
    EXPECT_EQ(a.code(), code::kInvalidArgument) << bad.dump();
  }
}

TYPED_TEST(ServiceTest, UserDataMergesAndRefusesARecordOverTheKeyLimit) {
  const std::string t = this->login("player-one");
  auto update = [&](const Json& data) { return this->call(path::kUserDataUpdate, {{"data", data}}, t); };
  auto get = [&] { return this->call(path::kUserDataGet, Json::object(), t).body["data"]; };
  EXPECT_TRUE(get().empty());
  // An update touches just the keys it names: the second one leaves coins alone, and the third
  // replaces its value while keeping the other key.
  EXPECT_EQ(update({{"coins", "12500"}}).status, 200);
  EXPECT_EQ(update({{"mopo", "3"}}).status, 200);
  EXPECT_EQ(update({{"coins", "9"}}).status, 200);
  EXPECT_EQ(get(), (Json{{"coins", "9"}, {"mopo", "3"}}));

  Json many = Json::object();
  // 98 new keys plus the 2 already stored make exactly 100, which is still accepted. The next new
  // key would be the 101st and is refused.
  for (int i = 0; i < 98; ++i) many["k" + std::to_string(i)] = "v";
  EXPECT_EQ(update(many).status, 200);  // 100 keys in all
  Answer over = update({{"one-more", "x"}});
  EXPECT_EQ(over.status, 400);
  EXPECT_EQ(over.code(), code::kTooManyKeys);
  // The refused update leaves the record as it was: still 100 keys, without the new one.
  EXPECT_EQ(get().size(), 100u);
  EXPECT_FALSE(get().contains("one-more"));
  // Another player's record is their own.
  EXPECT_TRUE(this->call(path::kUserDataGet, Json::object(), this->login("player-two")).body["data"].empty());
}

TYPED_TEST(ServiceTest, BadInputGetsAClearErrorAndChangesNothing) {
  const std::string t = this->player("player-one", "Ann");
  // The last letter takes two bytes in UTF-8. It is accepted as a name further down and refused
  // once a "b" is added in the table, so the limit of 32 counts characters and not bytes.
  const std::string n32 = std::string(31, 'a') + "\xC3\xA4";  // 32 characters, 33 bytes
  struct Case {
    const char* what;
    const char* path;
    std::string body;
    int status;
    const char* code;
  } cases[] = {
      {"not JSON", path::kStatistics, "{\"statistics\": [", 400, code::kBadJson},
      {"not an object", path::kStatistics, "[1]", 400, code::kInvalidArgument},
      {"value as text", path::kStatistics, R"({"statistics":[{"name":"0","value":"12"}]})", 400, code::kInvalidArgument},
      {"value with a fraction", path::kStatistics, R"({"statistics":[{"name":"0","value":12.5}]})", 400, code::kInvalidArgument},
      {"value over 32 bits", path::kStatistics, R"({"statistics":[{"name":"0","value":2147483648}]})", 400, code::kInvalidArgument},
      {"value under 32 bits", path::kStatistics, R"({"statistics":[{"name":"0","value":-2147483649}]})", 400, code::kInvalidArgument},
      {"name over 64 bytes", path::kStatistics, R"({"statistics":[{"name":")" + std::string(65, 'n') + R"(","value":1}]})", 400, code::kInvalidArgument},
      {"empty name", path::kStatistics, R"({"statistics":[{"name":"","value":1}]})", 400, code::kInvalidArgument},
      {"count 0", path::kLeaderboard, R"({"statistic":"0","start":0,"count":0})", 400, code::kInvalidArgument},
      {"count 101", path::kLeaderboard, R"({"statistic":"0","start":0,"count":101})", 400, code::kInvalidArgument},
      {"negative start", path::kLeaderboard, R"({"statistic":"0","start":-1,"count":10})", 400, code::kInvalidArgument},
      {"name of 33 characters", path::kDisplayName, R"({"name":")" + n32 + "b\"}", 400, code::kInvalidArgument},
      {"name with a newline", path::kDisplayName, R"({"name":"Ann\nBob"})", 400, code::kInvalidArgument},
      {"name with a C1 control", path::kDisplayName, "{\"name\":\"Ann\xC2\x85\"}", 400, code::kInvalidArgument},
      {"data value a number", path::kUserDataUpdate, R"({"data":{"coins":5}})", 400, code::kInvalidArgument},
      {"data key over 64 bytes", path::kUserDataUpdate, R"({"data":{")" + std::string(65, 'k') + R"(":"1"}})", 400, code::kInvalidArgument},
      {"data value over 4 KiB", path::kUserDataUpdate, R"({"data":{"coins":")" + std::string(4097, '1') + R"("}})", 400, code::kInvalidArgument},
      {"body over 64 KiB", path::kUserDataUpdate, R"({"data":{"coins":"1"},"pad":")" + std::string(65536, ' ') + R"("})", 413, code::kBodyTooLarge},
      {"unknown request", "/v1/nothing", "{}", 404, code::kNotFound},
  };
  // Sent as raw text because some bodies are not JSON. The ticket is valid throughout, so each
  // refusal comes from the path or body and not from authentication.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Answer a = this->callRaw(c.path, c.body, t);
    EXPECT_EQ(a.status, c.status);
    EXPECT_EQ(a.code(), c.code);
    EXPECT_TRUE(a.body.contains("message") && a.body.contains("details"));
  }
  // 101 entries are too many for one update even though each is valid by itself. One is named "0",
  // so the empty board checked below also shows that no part of a refused update was applied.
  Json many = Json::array();
  for (int i = 0; i < 101; ++i) many.push_back({{"name", std::to_string(i)}, {"value", 1}});
  EXPECT_EQ(this->call(path::kStatistics, {{"statistics", many}}, t).status, 400);
  Json data = Json::object();
  // The same for user data: the keys and values are fine one by one, but 101 of them exceed what a
  // record may hold.
  for (int i = 0; i < 101; ++i) data["k" + std::to_string(i)] = "v";
  EXPECT_EQ(this->call(path::kUserDataUpdate, {{"data", data}}, t).status, 400);

  EXPECT_EQ(this->board(t, "0").body["total"], 0);
  EXPECT_TRUE(this->call(path::kUserDataGet, Json::object(), t).body["data"].empty());
  EXPECT_EQ(this->board(t, "0").body["own"], nullptr);
  // The limits themselves are allowed.
  EXPECT_EQ(this->call(path::kDisplayName, {{"name", n32}}, t).status, 200);
  EXPECT_EQ(this->send(t, std::string(64, 'n'), 2147483647).status, 200);
  EXPECT_EQ(this->send(t, "0", -2147483648LL).status, 200);
  EXPECT_EQ(this->call(path::kUserDataUpdate, {{"data", {{std::string(64, 'k'), std::string(4096, 'v')}}}}, t).status, 200);
  EXPECT_EQ(this->board(t, "0", 0, 100).status, 200);
}

TYPED_TEST(ServiceTest, CustomIdentifiersAreSixTo128Characters) {
  struct Case {
    std::string id;
    int status;
  } cases[] = {{"12345", 400}, {"123456", 200}, {std::string(128, 'x'), 200}, {std::string(129, 'x'), 400},
               {"\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4", 200}};
  // The lengths stand on both sides of each bound: 5 and 129 are refused, 6 and 128 accepted. The
  // last identifier has six characters but twelve bytes.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(this->call(path::kLogin, {{"title", "mopo"}, {"customId", c.id}, {"create", true}}).status, c.status);
  }
}

TYPED_TEST(ServiceTest, RateLimitsAnswer429) {
  // The clock stands still, so the two requests of the burst pass and the third is refused.
  // Advancing one second then gives back one request.
  this->config_.ticketRate = 1;  // bursts of 2
  this->reopen();
  const std::string t = this->login("player-one");
  EXPECT_EQ(this->send(t, "0", 1).status, 200);
  EXPECT_EQ(this->send(t, "0", 2).status, 200);
  Answer limited = this->send(t, "0", 3);
  EXPECT_EQ(limited.status, 429);
  EXPECT_EQ(limited.code(), code::kRateLimited);
  EXPECT_EQ(this->send(this->login("player-two"), "0", 3).status, 200);  // another ticket has its own
  this->clock_.advanceSeconds(1);
  EXPECT_EQ(this->send(t, "0", 4).status, 200);
  // A new player asks, because the first player's ticket has just used up its allowance again.
  // Neither writer has set a display name, so both rows show "-".
  EXPECT_EQ(this->rows(this->board(this->login("player-three"), "0")), (std::vector<std::string>{"-:4", "-:3"}));

  // The ticket limit is off again, so the refusals below come from the address alone. The service
  // is rebuilt to take up the new rates.
  this->config_.ticketRate = 0;
  this->config_.addressRate = 1;  // bursts of 2, logins included
  this->reopen();
  // The login takes the first of the two requests and the next write the second. After that the
  // address is refused whatever it asks for, another login included.
  const std::string u = this->login("player-one");
  EXPECT_EQ(this->send(u, "0", 5).status, 200);
  EXPECT_EQ(this->send(u, "0", 6).status, 429);
  EXPECT_EQ(this->call(path::kLogin, {{"title", "mopo"}, {"customId", "player-one"}}).status, 429);
}

// A player's writes of every kind take one lane, so they commit in the order sent; players spread
// over all the lanes.
TEST(StorageLanes, OnePlayerOneLaneAndPlayersSpreadOverAll) {
  // With eight consecutive player numbers on four lanes, the set of used lanes must end up holding
  // all four.
  constexpr std::size_t kLanes = 4;
  std::set<std::size_t> used;
  for (std::int64_t p = 1; p <= 8; ++p) {
    LoginOp login;
    // A login that already knows its player is bound to that player's lane too. That lane is the
    // yardstick for the other three kinds of write.
    login.knownPlayer = p;
    const std::size_t lane = Storage::laneOf(login, kLanes);
    EXPECT_LT(lane, kLanes);
    for (WriteOp op : {WriteOp(StatsOp{p}), WriteOp(NameOp{p}), WriteOp(UserDataOp{p})})
      EXPECT_EQ(Storage::laneOf(op, kLanes), lane) << "player " << p << ", op " << op.index();
    used.insert(lane);
  }
  EXPECT_EQ(used.size(), kLanes);
  // A purge belongs to no player and takes lane 0. With a single lane, lane 0 is the only valid
  // result for player 7 or anyone else.
  EXPECT_EQ(Storage::laneOf(PurgeOp{}, kLanes), 0u);
  EXPECT_EQ(Storage::laneOf(StatsOp{7}, 1), 0u);
}

TEST(PostgresSharing, ProcessesOnOneDatabaseSeeEachOthersWrites) {
  using test::PostgresEngine;
  const std::string dsn = PostgresEngine::fresh();
  if (dsn.empty()) GTEST_SKIP() << "PostgreSQL 15 is not installed";
  // The constructor takes milliseconds, whereas setSeconds(), used by the fixture, takes seconds;
  // hence the factor of 1000.
  ManualClock clock(utc(2026, 12, 26, 12) * 1000LL);
  ServiceConfig config;
  config.ticketRate = config.addressRate = 0;
  // Two storages on one database, each with its own service, play the part of two server
  // processes. They share the clock, so time cannot tell their writes apart.
  auto storeA = PostgresEngine::open(dsn), storeB = PostgresEngine::open(dsn);
  Service a(*storeA, clock, config), b(*storeB, clock, config);
  // Returns just the parsed body and not the status. A body that is not JSON throws here, unlike
  // in the fixture's callRaw.
  auto call = [](Service& s, const char* p, const Json& body, const std::string& t = "") {
    return Json::parse(s.handle({p, body.dump(), t.empty() ? "" : "Bearer " + t, "127.0.0.1"}).body);
  };
  const std::string ta = call(a, path::kLogin, {{"title", "mopo"}, {"customId", "player-aaa"}, {"create", true}})["ticket"];
  call(a, path::kDisplayName, {{"name", "Ann"}}, ta);
  call(a, path::kStatistics, {{"statistics", {{{"name", "0"}, {"value", 50}}}}}, ta);
  // A ticket from one process works on the other; the other sees the score and name once it follows.
  const Json board = {{"statistic", "0"}, {"start", 0}, {"count", 10}};
  // b holds its own view of the boards, so it has to take in what a has written before it is
  // asked. The ticket needs no such step to be found, since sessions are kept in the shared
  // database.
  b.follow();
  Json seen = call(b, path::kLeaderboard, board, ta);
  ASSERT_EQ(seen["entries"].size(), 1u);
  EXPECT_EQ(seen["entries"][0]["name"], "Ann");
  EXPECT_EQ(seen["own"]["rank"], 1);
  const std::string tb = call(b, path::kLogin, {{"title", "mopo"}, {"customId", "player-bbb"}, {"create", true}})["ticket"];
  call(b, path::kStatistics, {{"statistics", {{{"name", "0"}, {"value", 50}}}}}, tb);
  // Now the other way round: a takes in the second player's score, and is then asked with the
  // ticket that b issued.
  a.follow();
  Json both = call(a, path::kLeaderboard, board, tb);
  ASSERT_EQ(both["entries"].size(), 2u);
  // Both players have 50, sent through different services at the same clock time. Ann must still
  // come first on a, so the order of arrival holds across services.
  EXPECT_EQ(both["entries"][0]["name"], "Ann");  // reached 50 first
  EXPECT_EQ(both["own"]["rank"], 2);
}

}  // namespace
}  // namespace mopo::backend
