/*
 * Runs the profile store against real SQLite files in a temporary folder made for each test. Most
 * checks write through one store, close it and open another on the same path, so they see what
 * reached the file and not just what was in memory. The fixture collects warnings and errors from
 * the log, which lets tests count them. Other tests lock the file, kill a writing process or
 * damage the file first, and the last one checks how the default path is chosen from environment
 * variables.
 */
#include "game/profile/ProfileStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/profile/ProfileKeys.h"

namespace mopo {
namespace {

namespace fs = std::filesystem;

// Selects which typed getter and setter the sample helpers below use.
enum class Kind { Int, Float, Text };

struct TypedKey {
  // Owned, because the composite keys are built at run time.
  std::string key;
  Kind kind;
};

// Every plain key with its type, plus the composite keys of bike 0 and track 0.
std::vector<TypedKey> everyKeyOfAFreshGame() {
  std::vector<TypedKey> all;
  for (std::string_view key : {keys::coins, keys::coins2, keys::mopo, keys::maa, keys::multitrackis,
                               keys::paivaon, keys::howmanyday, keys::howmanytimesplayed, keys::ismuted,
                               keys::musa, keys::tutotehty, keys::tutorialgame, keys::Level}) {
    all.push_back({std::string(key), Kind::Int});
  }
  for (std::string_view key :
       {keys::bestRecord, keys::dailyrecord, keys::mychaserecord, keys::mypacketrecord}) {
    all.push_back({std::string(key), Kind::Float});
  }
  for (std::string_view key : {keys::myname, keys::lastday}) all.push_back({std::string(key), Kind::Text});
  // Four part slots, 0 to 3, are covered.
  for (int slot = 0; slot < 4; ++slot) all.push_back({keys::partInUse(slot, 0), Kind::Int});
  all.push_back({keys::levelStars(0), Kind::Int});
  all.push_back({keys::unlocked(0), Kind::Int});
  all.push_back({keys::record(0), Kind::Float});
  all.push_back({keys::odometer(0), Kind::Float});
  return all;
}

// The samples differ from the defaults 0, 0.0 and empty text, so a lost value cannot pass for a
// kept one. 2.5 has an exact binary form, which lets holdsSample compare it with ==.
void writeSample(ProfileStore& store, const std::string& key, Kind kind) {
  switch (kind) {
    case Kind::Int:
      store.setInt(key, 42);
      break;
    case Kind::Float:
      store.setFloat(key, 2.5f);
      break;
    case Kind::Text:
      store.setString(key, "abc");
      break;
  }
}

bool holdsSample(const ProfileStore& store, const std::string& key, Kind kind) {
  switch (kind) {
    case Kind::Int:
      return store.getInt(key) == 42;
    case Kind::Float:
      return store.getFloat(key) == 2.5f;
    case Kind::Text:
      return store.getString(key) == "abc";
  }
  // Reached only when kind holds none of the listed values.
  return false;
}

// An absent key and a key of another type look the same here; tests that care also ask hasKey or
// count warnings.
bool readsDefault(const ProfileStore& store, const std::string& key, Kind kind) {
  switch (kind) {
    case Kind::Int:
      return store.getInt(key) == 0;
    case Kind::Float:
      return store.getFloat(key) == 0.0f;
    case Kind::Text:
      return store.getString(key).empty();
  }
  return false;
}

// A file that cannot be opened gives an empty string.
std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& path, const std::string& bytes) {
  // The temporary stream closes at the end of this statement, so the bytes are written out before
  // the caller opens the file.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Test setup talks to SQLite directly, bypassing the store.
void runSql(const fs::path& path, const std::string& script) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  const char* next = script.c_str();
  // Each prepare compiles one statement and moves next past it, so a script of several statements
  // is run in order until its end.
  while (*next) {
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, next, -1, &statement, &next), SQLITE_OK) << sqlite3_errmsg(db);
    // Blank text or a comment compiles to no statement.
    if (!statement) continue;
    while (sqlite3_step(statement) == SQLITE_ROW) {
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
}

struct FileStamp {
  // The size stays -1 when stat fails, so a missing file differs from an empty one.
  off_t size = -1;
  timespec modified{};
  bool operator==(const FileStamp& other) const {
    // Nanoseconds are compared too, as two writes can fall within one second.
    return size == other.size && modified.tv_sec == other.modified.tv_sec &&
           modified.tv_nsec == other.modified.tv_nsec;
  }
};

FileStamp stampOf(const fs::path& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return {};
  return {info.st_size, info.st_mtim};
}

class ProfileStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so it needs a writable string, and the name
    // is read back only afterwards.
    std::string pattern = (fs::temp_directory_path() / "mopo-profile-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    path_ = (dir_ / "profile.db").string();
    // The sink keeps a pointer to this fixture, so TearDown has to remove it before the fixture is
    // destroyed.
    log::setSink([this](log::Level level, std::string_view line) {
      if (level == log::Level::Warning) warnings_.emplace_back(line);
      if (level == log::Level::Error) errors_.emplace_back(line);
    });
  }

  void TearDown() override {
    log::setSink(nullptr);
    // With an error code, a failed clean-up does not throw.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // Uses path_ as it is at the time of the call, so a test can point it elsewhere first.
  std::unique_ptr<ProfileStore> openStore() { return ProfileStore::open(path_); }

  // Looks only at the top level of the folder, and the order of the result is unspecified.
  std::vector<fs::path> filesNamedLike(std::string_view fragment) const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      if (entry.path().filename().string().find(fragment) != std::string::npos) found.push_back(entry.path());
    }
    return found;
  }

  fs::path dir_;
  std::string path_;
  // Lines gather over the whole test, across all the stores it opens, unless the test clears them.
  std::vector<std::string> warnings_;
  std::vector<std::string> errors_;
};

// --- Reading and writing -----------------------------------------------------------------------------

TEST_F(ProfileStoreTest, FreshGameReadsDefaultsEverywhere) {
  auto store = openStore();
  EXPECT_TRUE(store->persistent());
  EXPECT_FALSE(store->dirty());
  for (const TypedKey& typed : everyKeyOfAFreshGame()) {
    EXPECT_FALSE(store->hasKey(typed.key)) << typed.key;
    EXPECT_TRUE(readsDefault(*store, typed.key, typed.kind)) << typed.key;
  }
  // Reading an absent key is no type mismatch, so it must not warn.
  EXPECT_TRUE(warnings_.empty());
  EXPECT_TRUE(errors_.empty());
}

TEST_F(ProfileStoreTest, ValuesSurviveCloseAndReopen) {
  // None of these folders exists yet; opening the store has to make them.
  path_ = (dir_ / "made" / "on" / "open" / "profile.db").string();
  // The length is given because a plain literal would stop at the zero byte.
  const std::string withNul("a\0b", 3);
  {
    auto store = openStore();
    store->setInt(keys::coins, std::numeric_limits<std::int32_t>::max());
    store->setInt(keys::coins2, std::numeric_limits<std::int32_t>::min());
    store->setFloat(keys::bestRecord, 0.1f);
    // The smallest positive float, which any rounding on the way to the file would turn into 0 or
    // another value.
    store->setFloat(keys::odometer(4), std::numeric_limits<float>::denorm_min());
    store->setString(keys::myname, "P\xc3\xa4ivi");
    store->setString(keys::lastday, withNul);
    store->setInt(keys::maa, 3);
    store->setString(keys::maa, "now text");  // the later type wins
    store->save();
    store->setInt(keys::partInUse(1, 3), 2);  // pending when the store closes
  }
  // The first store has left its scope, so its destructor has already committed the pending part.
  auto store = openStore();
  EXPECT_EQ(store->getInt(keys::coins), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(store->getInt(keys::coins2), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(store->getFloat(keys::bestRecord), 0.1f);
  EXPECT_EQ(store->getFloat(keys::odometer(4)), std::numeric_limits<float>::denorm_min());
  EXPECT_EQ(store->getString(keys::myname), "P\xc3\xa4ivi");
  EXPECT_EQ(store->getString(keys::lastday), withNul);
  EXPECT_EQ(store->getString(keys::maa), "now text");
  EXPECT_EQ(store->typeOf(keys::maa), ProfileType::Text);
  EXPECT_EQ(store->typeOf(keys::coins), ProfileType::Int);
  EXPECT_EQ(store->typeOf(keys::bestRecord), ProfileType::Float);
  EXPECT_EQ(store->typeOf(keys::mopo), ProfileType::Absent);
  EXPECT_EQ(store->getInt(keys::partInUse(1, 3)), 2);
  EXPECT_FALSE(store->hasKey(keys::partInUse(3, 1)));
  EXPECT_TRUE(errors_.empty());
}

TEST_F(ProfileStoreTest, MovedStoreKeepsWorking) {
  auto original = openStore();
  original->setInt(keys::coins, 5);
  // The write of 5 is still pending here and has to travel with the move; the save below stores it
  // together with the 6.
  ProfileStore moved(std::move(*original));
  original.reset();  // the emptied shell must not commit or close anything
  moved.setInt(keys::coins2, 6);
  moved.save();
  // The moved store is still open, so this also shows that saved values are visible to a second
  // connection.
  auto reopened = openStore();
  EXPECT_EQ(reopened->getInt(keys::coins), 5);
  EXPECT_EQ(reopened->getInt(keys::coins2), 6);
}

TEST_F(ProfileStoreTest, DeleteAllForgetsEverythingButLaterWrites) {
  {
    auto store = openStore();
    store->setInt(keys::howmanyday, 4);
    store->setString(keys::myname, "old");
    store->save();
    store->deleteAll();
    EXPECT_FALSE(store->hasKey(keys::howmanyday));
    EXPECT_EQ(store->getInt(keys::howmanyday), 0);
    // The wipe hides the old values from reads at once but is itself pending until the next
    // commit.
    EXPECT_TRUE(store->dirty());
    store->setInt(keys::coins, 9);  // written after the wipe in the same frame: must survive it
    store->commitFrame();
  }
  auto store = openStore();
  EXPECT_FALSE(store->hasKey(keys::howmanyday));
  EXPECT_FALSE(store->hasKey(keys::myname));
  EXPECT_EQ(store->getInt(keys::coins), 9);
}

// One key goes, saved or still pending, and stays gone after a reopen; the others and a key written
// again after its deletion stay.
TEST_F(ProfileStoreTest, DeleteKeyForgetsOnlyThatKey) {
  {
    auto store = openStore();
    store->setInt(keys::Level, 6);
    store->setInt(keys::coins, 500);
    store->setString(keys::myname, "kept");
    store->save();
    store->setInt(keys::maa, 3);  // pending when deleted
    store->deleteKey(keys::Level);
    store->deleteKey(keys::maa);
    store->deleteKey(keys::howmanyday);  // absent: nothing happens
    // The deletion shows in reads before it is saved.
    EXPECT_FALSE(store->hasKey(keys::Level));
    EXPECT_TRUE(store->dirty());
    store->save();
    EXPECT_FALSE(store->dirty());
    store->setInt(keys::coins2, 7);
    store->deleteKey(keys::coins2);
    store->setInt(keys::coins2, 8);  // written again after its deletion: must be stored
    store->commitFrame();
  }
  auto store = openStore();
  EXPECT_FALSE(store->hasKey(keys::Level));
  EXPECT_FALSE(store->hasKey(keys::maa));
  EXPECT_EQ(store->getInt(keys::coins), 500);
  EXPECT_EQ(store->getString(keys::myname), "kept");
  EXPECT_EQ(store->getInt(keys::coins2), 8);
}

// Three stored types times two other types give six pairs. Each pair has its own key, so "k01" is
// stored as Int and asked for as Float, and one pair's warning cannot hide another's.
TEST_F(ProfileStoreTest, ReadingAnotherTypeGivesDefaultWarnsOnceAndKeepsValue) {
  const Kind kinds[] = {Kind::Int, Kind::Float, Kind::Text};
  std::vector<TypedKey> written;
  {
    auto store = openStore();
    for (Kind stored : kinds) {
      for (Kind asked : kinds) {
        if (stored == asked) continue;
        const std::string key = "k" + std::to_string(int(stored)) + std::to_string(int(asked));
        writeSample(*store, key, stored);
        const std::size_t before = warnings_.size();
        EXPECT_TRUE(readsDefault(*store, key, asked)) << key;
        ASSERT_EQ(warnings_.size(), before + 1) << key;
        EXPECT_NE(warnings_.back().find(key), std::string::npos) << warnings_.back();
        EXPECT_TRUE(holdsSample(*store, key, stored)) << key;
        written.push_back({key, stored});
      }
    }
    // Reading with the right type added no warnings: there is one for each pair.
    EXPECT_EQ(warnings_.size(), written.size());
  }
  // The reopened store shows that the mismatched reads did not change what was saved.
  auto store = openStore();
  for (const TypedKey& typed : written) EXPECT_TRUE(holdsSample(*store, typed.key, typed.kind)) << typed.key;
}

// --- Committing --------------------------------------------------------------------------------------

TEST_F(ProfileStoreTest, FrameWithoutChangesTouchesNoFile) {
  auto store = openStore();
  store->setInt(keys::coins, 10);
  store->setFloat(keys::bestRecord, 1.5f);
  store->commitFrame();
  EXPECT_FALSE(store->dirty());
  // In write-ahead logging SQLite appends commits to this side file, so the main file alone would
  // not show them.
  const fs::path wal = path_ + "-wal";
  const FileStamp walBefore = stampOf(wal);
  const FileStamp dbBefore = stampOf(path_);
  // Makes sure the file is there; two stamps of a missing file would also be equal.
  ASSERT_GT(walBefore.size, 0);

  for (int frame = 0; frame < 5; ++frame) {
    EXPECT_EQ(store->getInt(keys::coins), 10);
    store->setInt(keys::coins, 10);  // same value again is no change
    store->setFloat(keys::bestRecord, 1.5f);
    EXPECT_FALSE(store->dirty());
    store->commitFrame();
  }
  EXPECT_EQ(stampOf(wal), walBefore);
  EXPECT_EQ(stampOf(path_), dbBefore);

  store->setInt(keys::coins, 11);
  EXPECT_TRUE(store->dirty());
  store->commitFrame();
  EXPECT_FALSE(store->dirty());
  // A real change does grow the file, which proves that the equal stamps above mean no commit took
  // place.
  EXPECT_GT(stampOf(wal).size, walBefore.size);
}

// Another connection holding the write lock, as a second running game would.
class WriteLock {
 public:
  explicit WriteLock(const std::string& path) {
    sqlite3_open(path.c_str(), &db_);
    // IMMEDIATE takes the write lock now; a plain BEGIN would wait until the first write.
    run("BEGIN IMMEDIATE");
  }
  ~WriteLock() {
    // Ends the transaction and frees the lock before the connection closes.
    run("ROLLBACK");
    sqlite3_close(db_);
  }
  // A copy would roll back and close the same connection a second time.
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;

 private:
  void run(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr);
    EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE) << sql;
    sqlite3_finalize(statement);
  }
  sqlite3* db_ = nullptr;
};

TEST_F(ProfileStoreTest, FailedCommitIsLoggedOnceAndRetriedNextFrame) {
  auto store = openStore();
  {
    // While this lives, each commit fails and its changes stay pending, so dirty() remains true.
    WriteLock lock(path_);
    for (std::int32_t frame = 1; frame <= 3; ++frame) {
      store->setInt(keys::coins, frame);
      store->commitFrame();
      EXPECT_TRUE(store->dirty());
    }
    // Three frames failed, but only the first was logged.
    EXPECT_EQ(errors_.size(), 1u);
  }
  // Nothing new was set: the retry alone writes the last pending value, 3.
  store->commitFrame();
  EXPECT_FALSE(store->dirty());
  // Closes the store first, so the value below is read from the file.
  store.reset();
  EXPECT_EQ(openStore()->getInt(keys::coins), 3);
  EXPECT_EQ(errors_.size(), 1u);
}

// The child rides frames until it is killed; each frame rewrites a set of values that must agree.
constexpr std::string_view kFrameKey = "n";

// The letter changes with each frame, so padding left from the frame before is noticed. It repeats
// only after 26 frames.
std::string paddingFor(std::int32_t frame) {
  return std::string(3000, static_cast<char>('a' + frame % 26));
}

[[noreturn]] void rideFramesUntilKilled(const std::string& path, int reportTo) {
  auto store = ProfileStore::open(path);
  const std::string odometer = keys::odometer(2);
  // Carries on from the stored frame, so the numbers keep rising from one child to the next.
  for (std::int32_t frame = store->getInt(kFrameKey) + 1;; ++frame) {
    if (frame % 7 == 0) store->deleteAll();  // a wipe and its rewrites must land together
    store->setInt(kFrameKey, frame);
    store->setInt(keys::coins, frame * 3);
    store->setFloat(odometer, static_cast<float>(frame) * 0.5f);
    store->setString(keys::myname, "rider" + std::to_string(frame));
    store->setString(keys::lastday, paddingFor(frame));  // spreads a frame over several pages
    store->commitFrame();
    // Reported only after the commit, so the parent can hold the store to each number it reads.
    // _exit ends the child without running the exit handlers copied from the test process.
    if (write(reportTo, &frame, sizeof frame) != sizeof frame) _exit(3);
  }
}

// At the end of the pipe it returns false and leaves frame alone, so the caller keeps the last
// number reported.
bool readFrame(int fd, std::int32_t& frame) {
  std::int32_t value = 0;
  if (read(fd, &value, sizeof value) != sizeof value) return false;
  frame = value;
  return true;
}

TEST_F(ProfileStoreTest, KillDuringFramesLosesNothingCommitted) {
  struct Round {
    int framesToWatch;
    useconds_t extraDelay;
  };
  // Frames to wait for, then extra microseconds, so that the kills land at different points of a
  // frame.
  const Round rounds[] = {{1, 0}, {2, 150}, {5, 0}, {13, 400}, {30, 0}, {70, 900}, {120, 30}, {250, 0}};
  std::int32_t stored = 0;
  for (const Round& round : rounds) {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    // No store is open in the parent at this point; a SQLite connection must not be carried across
    // a fork.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeEnds[0]);
      rideFramesUntilKilled(path_, pipeEnds[1]);
    }
    // While the parent held the write end, reading the pipe would never reach its end.
    close(pipeEnds[1]);
    std::int32_t reported = stored;
    for (int i = 0; i < round.framesToWatch && readFrame(pipeEnds[0], reported); ++i) {
    }
    if (round.extraDelay > 0) usleep(round.extraDelay);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    // Any other ending would mean that the child failed by itself and the kill tested nothing.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child ended on its own";
    // Numbers still in the pipe were committed too, so they raise the lowest frame that is
    // acceptable.
    while (readFrame(pipeEnds[0], reported)) {  // frames reported just before the kill
    }
    close(pipeEnds[0]);
    ASSERT_GT(reported, stored) << "child made no progress";

    auto store = openStore();
    const std::int32_t frame = store->getInt(kFrameKey);
    // With 40 as the last report, the file may hold 40 or 41. Less means a lost commit, more means
    // a frame that was never reported.
    EXPECT_GE(frame, reported);
    EXPECT_LE(frame, reported + 1);  // committed, killed before reporting it
    // These values all follow from the frame number, so a mix of two frames would break at least
    // one check.
    EXPECT_EQ(store->getInt(keys::coins), frame * 3);
    EXPECT_EQ(store->getFloat(keys::odometer(2)), static_cast<float>(frame) * 0.5f);
    EXPECT_EQ(store->getString(keys::myname), "rider" + std::to_string(frame));
    EXPECT_EQ(store->getString(keys::lastday), paddingFor(frame));
    stored = frame;
  }
  EXPECT_TRUE(errors_.empty()) << errors_.front();
  EXPECT_TRUE(filesNamedLike(".corrupt-").empty());
}

// --- Damaged and unusable files ----------------------------------------------------------------------

struct DamageCase {
  // Also becomes the end of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  void (*damage)(ProfileStoreTest& test, const std::string& path);
};

void fillWithGarbage(ProfileStoreTest&, const std::string& path) {
  std::string bytes;
  // A fixed formula gives the same bytes on each run. The first is 13, so the file does not start
  // with SQLite's header.
  for (int i = 0; i < 5000; ++i) bytes.push_back(static_cast<char>((i * 7919 + 13) % 256));
  writeBytes(path, bytes);
  // The side files are spoiled as well, to check that they are moved along with the main one.
  writeBytes(path + "-wal", "not a wal either");
  writeBytes(path + "-shm", "nor a shm");
}

void truncateValidStore(ProfileStoreTest&, const std::string& path) {
  {
    auto store = ProfileStore::open(path);
    // About 60000 bytes of text, enough to fill many pages.
    for (int i = 0; i < 300; ++i) store->setString("filler" + std::to_string(i), std::string(200, 'x'));
  }
  runSql(path, "PRAGMA wal_checkpoint(TRUNCATE);");  // the store keeps its -wal; move it all into the file
  const std::string bytes = readBytes(path);
  // Half of more than 8192 bytes keeps the header, so the file still begins like a database but
  // lacks its later pages.
  ASSERT_GT(bytes.size(), 8192u);
  writeBytes(path, bytes.substr(0, bytes.size() / 2));
}

void writeForeignDatabase(ProfileStoreTest&, const std::string& path) {
  // A sound SQLite file, but with another program's table, so the store has to judge the schema
  // and not only the format.
  runSql(path, "CREATE TABLE scores (name TEXT, points INTEGER); INSERT INTO scores VALUES ('someone', 10);");
}

// GoogleTest finds this by argument type and prints the name in place of the raw bytes of the
// struct.
void PrintTo(const DamageCase& c, std::ostream* out) {
  *out << c.name;
}

class DamagedProfileTest : public ProfileStoreTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedProfileTest, IsMovedAsideWithOneErrorAndAFreshStoreWorks) {
  GetParam().damage(*this, path_);
  // Taken before the store opens, to prove later that the moved file was kept byte for byte.
  const std::string damaged = readBytes(path_);
  const bool hadWal = fs::exists(path_ + "-wal");
  // Drops anything logged while the damage was being made, as one case opens a store itself.
  errors_.clear();

  {
    auto store = openStore();
    EXPECT_TRUE(store->persistent());
    // Nothing is rescued from the truncated store; the new one starts empty.
    EXPECT_FALSE(store->hasKey("filler1"));
    store->setInt(keys::coins, 77);
    store->save();
  }

  const std::vector<fs::path> moved = filesNamedLike(".corrupt-");
  ASSERT_FALSE(moved.empty());
  // A name sorts before the same name with "-wal" added.
  const fs::path aside = *std::min_element(moved.begin(), moved.end());  // the main file sorts first
  EXPECT_EQ(readBytes(aside), damaged);
  if (hadWal) {
    EXPECT_TRUE(fs::exists(aside.string() + "-wal"));
  }
  ASSERT_EQ(errors_.size(), 1u);
  // The closing quote makes this match the profile's own path and not the longer name it was moved
  // to.
  EXPECT_NE(errors_[0].find(path_ + "'"), std::string::npos) << errors_[0];
  EXPECT_NE(errors_[0].find(aside.string()), std::string::npos) << errors_[0];

  // The replacement is a sound file, so opening it again adds no error.
  auto reopened = openStore();
  EXPECT_EQ(reopened->getInt(keys::coins), 77);
  EXPECT_EQ(errors_.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedProfileTest,
                         ::testing::Values(DamageCase{"Garbage", fillWithGarbage},
                                           DamageCase{"Truncated", truncateValidStore},
                                           DamageCase{"ForeignSchema", writeForeignDatabase}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileStoreTest, NewerSchemaIsLeftAloneAndGamePlaysFromMemory) {
  {
    auto store = openStore();
    store->setInt(keys::coins, 5);
  }
  // SQLite keeps user_version in the file for the application's own use; 99 stands for a later
  // schema.
  runSql(path_, "PRAGMA user_version = 99;");
  const std::string before = readBytes(path_);
  {
    auto store = openStore();
    EXPECT_FALSE(store->persistent());
    // The 5 in the file is not taken over into memory.
    EXPECT_FALSE(store->hasKey(keys::coins));
    store->setInt(keys::coins, 1);
    store->commitFrame();
    EXPECT_EQ(store->getInt(keys::coins), 1);
  }
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].find("newer"), std::string::npos) << errors_[0];
  // The write of 1 stayed in memory, and even opening the store left the file's bytes alone.
  EXPECT_EQ(readBytes(path_), before);
  EXPECT_TRUE(filesNamedLike(".corrupt-").empty());
}

TEST_F(ProfileStoreTest, UnopenableLocationLogsAndPlaysFromMemory) {
  // A plain file in the folder's place stops the open for any user, where missing permissions
  // would not stop root.
  writeBytes(dir_ / "blocker", "a file where a folder should be");
  path_ = (dir_ / "blocker" / "profile.db").string();
  auto store = openStore();
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_FALSE(store->persistent());
  store->setInt(keys::coins, 3);
  store->setString(keys::myname, "x");
  store->commitFrame();
  // In memory a commit still clears the pending changes, and logs no further error.
  EXPECT_FALSE(store->dirty());
  EXPECT_EQ(store->getInt(keys::coins), 3);
  EXPECT_EQ(store->getString(keys::myname), "x");
  EXPECT_EQ(errors_.size(), 1u);
}

// --- Location ----------------------------------------------------------------------------------------

class ScopedVariable {
 public:
  // Null removes the variable, while "" sets it to empty; the test needs both. The old value is
  // copied first because setenv may invalidate the pointer that getenv returned.
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  // Puts the old value back, or removes the variable if there was none.
  ~ScopedVariable() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  // Not copied, so the name has to outlive this object; the test passes literals.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(ProfileLocation, PicksFirstUsableVariable) {
  struct Case {
    const char* profile;
    const char* dataHome;
    const char* home;
    const char* expected;
  };
  // An empty variable counts as unset, and a relative data folder is passed over. The profile
  // variable is used as the whole path, while the other two get the rest of the path added.
  const Case cases[] = {
      {"/x/p.db", "/data", "/home/u", "/x/p.db"},
      {nullptr, "/data", "/home/u", "/data/mopo/profile.db"},
      {"", "/data", "/home/u", "/data/mopo/profile.db"},
      {nullptr, nullptr, "/home/u", "/home/u/.local/share/mopo/profile.db"},
      {nullptr, "", "/home/u", "/home/u/.local/share/mopo/profile.db"},
      {nullptr, "relative/data", "/home/u", "/home/u/.local/share/mopo/profile.db"},
  };
  for (const Case& c : cases) {
    // All three are restored at the end of each round, so no row depends on the one before or on
    // the user's own settings.
    ScopedVariable profile("MOPO_PROFILE", c.profile);
    ScopedVariable dataHome("XDG_DATA_HOME", c.dataHome);
    ScopedVariable home("HOME", c.home);
    EXPECT_EQ(defaultProfilePath(), c.expected);
  }
}

}  // namespace
}  // namespace mopo
