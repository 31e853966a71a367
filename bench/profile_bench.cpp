// Cost of one frame of profile writes plus its commit, against the same work done on bare SQLite.
// Compare items_per_second (frames per second) of BM_ProfileFrames and BM_BareSqliteFrames.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <array>
#include <filesystem>
#include <string>

#include "game/profile/ProfileKeys.h"
#include "game/profile/ProfileStore.h"

namespace {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    // mkdtemp overwrites the X's in place, so it needs this writable string. If it fails, path_
    // stays empty and the destructor removes nothing.
    std::string pattern = (fs::temp_directory_path() / "mopo-profile-bench-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempDir() {
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  // A copy would delete the folder while the other object still uses it.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string file(const char* name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

// The ten keys a busy frame touches: 4 ints, 4 floats, 2 texts.
struct FrameKeys {
  // The keys are built once, before the timed loop, so formatting them is not part of a frame's
  // cost.
  std::array<std::string, 4> ints{std::string(mopo::keys::coins), mopo::keys::partInUse(1, 3),
                                  mopo::keys::levelStars(2), std::string(mopo::keys::howmanytimesplayed)};
  std::array<std::string, 4> floats{std::string(mopo::keys::bestRecord), mopo::keys::record(4),
                                    mopo::keys::odometer(4), std::string(mopo::keys::dailyrecord)};
  std::array<std::string, 2> texts{std::string(mopo::keys::myname), std::string(mopo::keys::lastday)};
};

// Both texts differ from the previous frame's, so no write repeats the stored value: frame 1234
// gives "rider234" and "day1234". The rider number wraps after 1000 frames, while the day keeps
// growing.
std::array<std::string, 2> textsFor(std::int64_t frame) {
  return {"rider" + std::to_string(frame % 1000), "day" + std::to_string(frame)};
}

void BM_ProfileFrames(benchmark::State& state) {
  // Declared first so that it is destroyed last, after the store that has its file in it.
  TempDir dir;
  auto store = mopo::ProfileStore::open(dir.file("profile.db"));
  const FrameKeys keys;
  std::int64_t frame = 0;
  for (auto _ : state) {
    ++frame;
    const auto texts = textsFor(frame);
    // Values follow the frame number, so each key changes every frame: frame 1 writes ints 1 to 4
    // and floats 0.25 to 3.25. BM_BareSqliteFrames must use the same formulas to stay comparable.
    for (std::size_t i = 0; i < keys.ints.size(); ++i)
      store->setInt(keys.ints[i], static_cast<int>(frame + i));
    for (std::size_t i = 0; i < keys.floats.size(); ++i) {
      store->setFloat(keys.floats[i], static_cast<float>(frame) * 0.25f + static_cast<float>(i));
    }
    for (std::size_t i = 0; i < keys.texts.size(); ++i) store->setString(keys.texts[i], texts[i]);
    store->commitFrame();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProfileFrames);

// The same frame as ten upserts in one transaction, with the store's table, journal mode and sync level.
class BareStore {
 public:
  // Expects a new file, since the CREATE TABLE has no IF NOT EXISTS. The setup statements run once
  // and are dropped; the three kept ones are compiled here so that frames pay only for running
  // them. The upsert has to be prepared after the table exists, because SQLite resolves table
  // names when it compiles.
  explicit BareStore(const std::string& path) {
    sqlite3_open(path.c_str(), &db_);
    for (const char* setup : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL",
                              "CREATE TABLE entries (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL,"
                              " value NOT NULL) WITHOUT ROWID"}) {
      sqlite3_stmt* statement = prepare(setup);
      sqlite3_step(statement);
      sqlite3_finalize(statement);
    }
    // IMMEDIATE takes the write lock at the start of the frame instead of at the first upsert.
    begin_ = prepare("BEGIN IMMEDIATE");
    commit_ = prepare("COMMIT");
    upsert_ = prepare(
        "INSERT INTO entries (key, type, value) VALUES (?1, ?2, ?3)"
        " ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value");
  }
  ~BareStore() {
    // Statements go first: sqlite3_close refuses to close a connection that still has unfinalized
    // ones.
    for (sqlite3_stmt* statement : {begin_, commit_, upsert_}) sqlite3_finalize(statement);
    sqlite3_close(db_);
  }
  BareStore(const BareStore&) = delete;
  BareStore& operator=(const BareStore&) = delete;

  // Puts made between beginFrame and endFrame share one transaction. Outside the pair, each upsert
  // would commit by itself.
  void beginFrame() { run(begin_); }
  void endFrame() { run(commit_); }
  // Each put binds all three parameters and runs the upsert before it returns. The type column
  // holds 0 for ints, 1 for floats and 2 for texts.
  void putInt(const std::string& key, int value) {
    bindKey(key, 0);
    sqlite3_bind_int(upsert_, 3, value);
    run(upsert_);
  }
  void putFloat(const std::string& key, float value) {
    bindKey(key, 1);
    sqlite3_bind_double(upsert_, 3, value);
    run(upsert_);
  }
  void putText(const std::string& key, const std::string& value) {
    bindKey(key, 2);
    // SQLITE_STATIC makes SQLite keep the pointer without copying. That works because the caller's
    // string outlives run(), and the next put binds again before stepping.
    sqlite3_bind_text(upsert_, 3, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    run(upsert_);
  }

 private:
  sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    return statement;
  }
  void bindKey(const std::string& key, int type) {
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(upsert_, 2, type);
  }
  static void run(sqlite3_stmt* statement) {
    sqlite3_step(statement);
    // A statement must be reset before it can be bound again. Reset keeps the old bindings, which
    // the next put replaces.
    sqlite3_reset(statement);
  }

  sqlite3* db_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
};

void BM_BareSqliteFrames(benchmark::State& state) {
  TempDir dir;
  BareStore bare(dir.file("bare.db"));
  const FrameKeys keys;
  std::int64_t frame = 0;
  for (auto _ : state) {
    ++frame;
    const auto texts = textsFor(frame);
    // The transaction spans all ten upserts, so a frame costs one commit, not ten.
    bare.beginFrame();
    for (std::size_t i = 0; i < keys.ints.size(); ++i) bare.putInt(keys.ints[i], static_cast<int>(frame + i));
    for (std::size_t i = 0; i < keys.floats.size(); ++i) {
      bare.putFloat(keys.floats[i], static_cast<float>(frame) * 0.25f + static_cast<float>(i));
    }
    for (std::size_t i = 0; i < keys.texts.size(); ++i) bare.putText(keys.texts[i], texts[i]);
    bare.endFrame();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareSqliteFrames);

// Reads are what per-frame game code does most; they must stay in memory.
void BM_ProfileReads(benchmark::State& state) {
  TempDir dir;
  auto store = mopo::ProfileStore::open(dir.file("profile.db"));
  const FrameKeys keys;
  for (const auto& key : keys.ints) store->setInt(key, 1);
  // Saving before the loop keeps the writes out of the timing.
  store->save();
  for (auto _ : state) {
    for (const auto& key : keys.ints) benchmark::DoNotOptimize(store->getInt(key));
  }
  // Items here are single reads, four per iteration, so this rate is not in frames like that of
  // the other two benchmarks.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(keys.ints.size()));
}
BENCHMARK(BM_ProfileReads);

}  // namespace
