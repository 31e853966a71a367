#include "services/backend/Storage.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "Engines.h"

namespace mopo::backend {
namespace {

using test::BothEngines;
using test::EngineNames;
using test::PostgresEngine;

template <typename E>
class StorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    where_ = E::fresh();
    if (where_.empty()) GTEST_SKIP() << "PostgreSQL 15 is not installed (/usr/lib/postgresql/15/bin)";
    storage_ = E::open(where_);
  }
  void TearDown() override {
    storage_.reset();
    if (!where_.empty()) E::discard(where_);
  }
  // The stored value of each player on one board version.
  std::map<std::int64_t, std::int32_t> board(const std::string& statistic) {
    std::map<std::int64_t, std::int32_t> out;
    storage_->scanBoard("mopo", statistic, 0, [&](const ScoreChange& s) { out[s.player] = s.value; });
    return out;
  }

  std::string where_;
  std::unique_ptr<Storage> storage_;
};

TYPED_TEST_SUITE(StorageTest, BothEngines, EngineNames);

// One request may carry a statistic twice; both writes share its transaction and the higher one is
// kept whichever came first, also above a value stored before.
TYPED_TEST(StorageTest, TwoWritesOfOnePlayerInOneBatchKeepTheHigher) {
  struct Case {
    std::int32_t before, first, second, kept;
  } cases[] = {{0, 5, 9, 9}, {0, 9, 5, 9}, {7, 3, 12, 12}, {20, 9, 5, 20}};
  std::int64_t player = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE("case " + std::to_string(player));
    if (c.before) {
      WriteOp before = StatsOp{player, "mopo", {{"0", 0, c.before}}};
      this->storage_->write(before);
    }
    WriteOp op = StatsOp{player, "mopo", {{"0", 0, c.first}, {"0", 0, c.second}}};
    this->storage_->write(op);
    EXPECT_EQ(this->board("0")[player], c.kept);
    const auto& applied = std::get<StatsOp>(op).applied;
    // The in-memory board applies these in order: it must end at the kept value.
    if (c.kept == c.before) {
      EXPECT_TRUE(applied.empty());
    } else {
      ASSERT_FALSE(applied.empty());
      EXPECT_EQ(applied.back().value, c.kept);
    }
    ++player;
  }
}

// What a follower in another process reads while writers commit on several connections at once:
// every row's final state, in rising sequence order, with nothing skipped by a commit that became
// visible after a higher number was read.
TEST(PostgresFollowing, ChangesReadDuringInterleavedCommitsMissNothing) {
  const std::string dsn = PostgresEngine::fresh();
  if (dsn.empty()) GTEST_SKIP() << "PostgreSQL 15 is not installed";
  { PostgresStorage create(dsn); }
  constexpr std::int64_t kStop = 1'000'000;  // the player whose write ends the reading
  char path[] = "/tmp/mopo-follow-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);

  // The reader forks before any thread of this test exists and keeps to libpq and plain files.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int code = 1;
    try {
      PostgresStorage reader(dsn, Sync::Normal, 1);
      std::ofstream log(path);
      std::int64_t cursor = reader.lastSeq();
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      for (bool stop = false; !stop;) {
        if (std::chrono::steady_clock::now() > deadline) _exit(2);
        std::vector<ScoreChange> scores;
        std::vector<NameChange> names;
        reader.changesAfter(cursor, 100, scores, names);
        for (const ScoreChange& s : scores) {
          log << s.statistic << ' ' << s.player << ' ' << s.value << ' ' << s.seq << '\n';
          cursor = std::max(cursor, s.seq);
          stop = stop || s.player == kStop;
        }
      }
      code = 0;
    } catch (...) {
    }
    _exit(code);
  }

  {
    PostgresStorage writer(dsn, Sync::Normal, 4);
    constexpr int kThreads = 8, kPlayers = 40, kRounds = 4;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        for (int r = 1; r <= kRounds; ++r)
          for (int i = 0; i < kPlayers; ++i) {
            const std::int64_t player = t * kPlayers + i + 1;
            WriteOp op = StatsOp{player, "mopo", {{"a", 0, r}, {"b", 0, r * (i % 3)}}};
            writer.write(op);
          }
      });
    for (auto& th : threads) th.join();
    WriteOp stop = StatsOp{kStop, "mopo", {{"a", 0, 1}}};
    writer.write(stop);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the reader failed";

  // The last read of each row must be its stored state, and numbers only ever rise.
  using Key = std::pair<std::string, std::int64_t>;
  std::map<Key, std::pair<std::int32_t, std::int64_t>> seen, stored;
  std::ifstream log(path);
  std::string statistic;
  std::int64_t player = 0, seq = 0, previous = 0;
  std::int32_t value = 0;
  while (log >> statistic >> player >> value >> seq) {
    EXPECT_GT(seq, previous) << statistic << " of " << player;
    previous = seq;
    seen[{statistic, player}] = {value, seq};
  }
  std::remove(path);
  PostgresStorage check(dsn);
  for (const char* s : {"a", "b"})
    check.scanBoard("mopo", s, 0, [&](const ScoreChange& c) { stored[{c.statistic, c.player}] = {c.value, c.seq}; });
  EXPECT_EQ(seen.size(), stored.size());
  for (const auto& [key, state] : stored) {
    auto it = seen.find(key);
    ASSERT_NE(it, seen.end()) << key.first << " of " << key.second << " never read";
    EXPECT_EQ(it->second, state) << key.first << " of " << key.second;
  }
}

// A writer that took number 1 and has not committed yet holds a reader back even after number 2
// has committed: reading 2 alone would move the reader past 1 for good.
TEST(PostgresFollowing, AReadWaitsForAWriterStillHoldingALowerNumber) {
  const std::string dsn = PostgresEngine::fresh();
  if (dsn.empty()) GTEST_SKIP() << "PostgreSQL 15 is not installed";
  auto& cluster = PostgresEngine::cluster();
  const std::string db = cluster.lastDatabase();
  PostgresStorage storage(dsn);
  ASSERT_EQ(storage.lastSeq(), 0);
  // A writer as ours are: its transaction id first, then its number, then a while before it commits.
  std::thread slow([&] {
    EXPECT_TRUE(cluster.psql(db, "SELECT pg_current_xact_id(); "
                                 "INSERT INTO mopo_scores(title, statistic, version, player, value, seq) "
                                 "VALUES('mopo', '0', 0, 77, 5, nextval('mopo_seq')); SELECT pg_sleep(1.5)"));
  });
  bool taken = false;
  for (int i = 0; i < 200 && !taken; ++i) {
    taken = cluster.psql(db, "SELECT 1 / (coalesce(pg_sequence_last_value('mopo_seq'), 0) >= 1)::int");
    if (!taken) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(taken) << "the slow writer never took its number";
  WriteOp op = StatsOp{78, "mopo", {{"0", 0, 9}}};
  storage.write(op);
  ASSERT_EQ(std::get<StatsOp>(op).applied.at(0).seq, 2);
  std::vector<ScoreChange> scores;
  std::vector<NameChange> names;
  storage.changesAfter(0, 10, scores, names);
  slow.join();
  std::vector<std::int64_t> players;
  for (const auto& c : scores) players.push_back(c.player);
  EXPECT_EQ(players, (std::vector<std::int64_t>{77, 78}));
}

// A database from before the sequence kept its numbers in a counter row: numbers go on above it.
TEST(PostgresFollowing, AnOlderDatabaseNumbersOnAboveItsCounter) {
  const std::string dsn = PostgresEngine::fresh();
  if (dsn.empty()) GTEST_SKIP() << "PostgreSQL 15 is not installed";
  auto& cluster = PostgresEngine::cluster();
  ASSERT_TRUE(cluster.psql(cluster.lastDatabase(),
                           "CREATE TABLE mopo_meta(key text PRIMARY KEY, value bigint NOT NULL); "
                           "INSERT INTO mopo_meta VALUES('schema', 2); "
                           "CREATE TABLE mopo_counter(id int PRIMARY KEY, seq bigint NOT NULL); "
                           "INSERT INTO mopo_counter VALUES(1, 500); "
                           "CREATE TABLE mopo_scores(title text NOT NULL, statistic text NOT NULL, "
                           "version bigint NOT NULL, player bigint NOT NULL, value int NOT NULL, seq bigint NOT NULL, "
                           "replay bytea, run_hash text, PRIMARY KEY(title, statistic, version, player)); "
                           "INSERT INTO mopo_scores VALUES('mopo', '0', 0, 1, 10, 400, NULL, NULL)"));
  PostgresStorage storage(dsn);
  EXPECT_EQ(storage.lastSeq(), 500);
  WriteOp op = StatsOp{2, "mopo", {{"0", 0, 20}}};
  storage.write(op);
  ASSERT_EQ(std::get<StatsOp>(op).applied.size(), 1u);
  EXPECT_EQ(std::get<StatsOp>(op).applied[0].seq, 501);
  std::vector<ScoreChange> scores;
  std::vector<NameChange> names;
  storage.changesAfter(500, 10, scores, names);
  ASSERT_EQ(scores.size(), 1u);
  EXPECT_EQ(scores[0].player, 2);
  // A server of the old schema still running fails its writes instead of numbering them anew.
  EXPECT_FALSE(cluster.psql(cluster.lastDatabase(), "UPDATE mopo_counter SET seq = seq + 1"));
}

}  // namespace
}  // namespace mopo::backend
