#include "game/profile/ProfileStore.h"

#include <sqlite3.h>

#include <array>
#include <bit>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Log.h"

namespace mopo {
namespace {

namespace fs = std::filesystem;

// Marks our files among other SQLite databases ("MOPO").
constexpr std::int32_t kApplicationId = 0x4D4F504F;

// Step i takes a store from schema version i to i + 1, so a store's version is the number of steps it
// has been through. Add new steps at the end; never edit an old one.
constexpr std::array<std::string_view, 1> kMigrations = {
    // value has no declared type so every row keeps its own storage class (integer, real or text).
    "CREATE TABLE entries ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type INTEGER NOT NULL CHECK (type BETWEEN 0 AND 2),"
    " value NOT NULL"
    ") WITHOUT ROWID;",
};
constexpr int kSchemaVersion = static_cast<int>(kMigrations.size());

// The variant's index is the type code stored in the entries table, and ProfileType minus one.
using Value = std::variant<std::int32_t, float, std::string>;
constexpr std::array<const char*, 3> kTypeNames = {"an int", "a float", "text"};

template <typename T>
constexpr std::size_t typeIndex() {
  if constexpr (std::is_same_v<T, std::int32_t>) return 0;
  if constexpr (std::is_same_v<T, float>) return 1;
  if constexpr (std::is_same_v<T, std::string>) return 2;
}

bool sameValue(const Value& stored, std::int32_t value) {
  const auto* held = std::get_if<std::int32_t>(&stored);
  return held && *held == value;
}
// Bitwise, so writing NaN again is still "no change".
bool sameValue(const Value& stored, float value) {
  const auto* held = std::get_if<float>(&stored);
  return held && std::bit_cast<std::uint32_t>(*held) == std::bit_cast<std::uint32_t>(value);
}
bool sameValue(const Value& stored, std::string_view value) {
  const auto* held = std::get_if<std::string>(&stored);
  return held && *held == value;
}

Value toValue(std::int32_t value) {
  return value;
}
Value toValue(float value) {
  return value;
}
Value toValue(std::string_view value) {
  return std::string(value);
}

void assign(Value& stored, std::int32_t value) {
  stored = value;
}
void assign(Value& stored, float value) {
  stored = value;
}
void assign(Value& stored, std::string_view value) {
  if (auto* text = std::get_if<std::string>(&stored)) {
    text->assign(value);  // reuses the old buffer
  } else {
    stored = std::string(value);
  }
}

struct KeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
};

struct Entry {
  Value value;
  bool pending = false;  // changed since the last commit
};
using Cache = std::unordered_map<std::string, Entry, KeyHash, std::equal_to<>>;

struct CloseDatabase {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct FinalizeStatement {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Connection = std::unique_ptr<sqlite3, CloseDatabase>;
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// What a failed open means for the file.
enum class Failure {
  Damaged,      // not a valid store: move it aside and start fresh
  Unavailable,  // cannot be used right now (permissions, disk, locks): leave it alone
  Newer,        // written by a newer game: leave it alone
};

struct OpenError {
  Failure kind;
  std::string detail;
};

// Problems of the surroundings leave the file alone; anything else means the file's content is wrong.
Failure classify(int code) {
  switch (code & 0xff) {
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_FULL:
    case SQLITE_AUTH:
    case SQLITE_NOLFS:
    case SQLITE_PROTOCOL:
      return Failure::Unavailable;
    default:
      return Failure::Damaged;
  }
}

[[noreturn]] void fail(sqlite3* db, int code, std::string_view what) {
  std::string detail(what);
  detail += ": ";
  detail += db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  throw OpenError{classify(code), std::move(detail)};
}

Statement prepare(sqlite3* db, std::string_view sql, unsigned flags = 0, const char** tail = nullptr) {
  sqlite3_stmt* raw = nullptr;
  const int code = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), flags, &raw, tail);
  if (code != SQLITE_OK) fail(db, code, sql);
  return Statement(raw);
}

// Text may hold zero bytes, so take the length from SQLite rather than from a terminator.
std::string columnText(sqlite3_stmt* row, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
  return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(row, column)))
              : std::string();
}

// Steps a one-off statement to its end and returns its first row's first column (empty if no rows).
std::string runOnce(sqlite3* db, std::string_view sql) {
  Statement statement = prepare(db, sql);
  std::string first;
  bool sawRow = false;
  for (;;) {
    const int code = sqlite3_step(statement.get());
    if (code == SQLITE_DONE) return first;
    if (code != SQLITE_ROW) fail(db, code, sql);
    if (!sawRow) first = columnText(statement.get(), 0);
    sawRow = true;
  }
}

// Runs every statement of a script once, in order.
void runScript(sqlite3* db, std::string_view script) {
  const char* end = script.data() + script.size();
  const char* next = script.data();
  while (next < end) {
    const char* tail = nullptr;
    Statement statement = prepare(db, std::string_view(next, end - next), 0, &tail);
    next = tail;
    if (!statement) continue;  // whitespace or a comment
    const int code = sqlite3_step(statement.get());
    if (code != SQLITE_DONE && code != SQLITE_ROW) fail(db, code, sqlite3_sql(statement.get()));
  }
}

int runForInt(sqlite3* db, std::string_view sql) {
  return std::atoi(runOnce(db, sql).c_str());
}

bool exists(const std::string& path) {
  std::error_code error;
  return fs::exists(path, error);
}

// Moves a damaged store, with its -wal and -shm, to "<path>.corrupt-<unix seconds>". Returns the new path.
std::optional<std::string> moveAside(const std::string& path) {
  const std::string base = path + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
  std::string target = base;
  for (int n = 2; exists(target) || exists(target + "-wal"); ++n) target = base + "-" + std::to_string(n);
  std::error_code error;
  fs::rename(path, target, error);
  if (error) return std::nullopt;
  for (const char* suffix : {"-wal", "-shm"}) {
    // A stale -wal left next to the fresh store would be replayed into it, so it has to go too.
    if (exists(path + suffix)) fs::rename(path + suffix, target + suffix, error);
    if (error) return std::nullopt;
  }
  return target;
}

bool makeParentFolders(const std::string& path, std::string& problem) {
  const fs::path parent = fs::path(path).parent_path();
  if (parent.empty()) return true;
  std::error_code error;
  fs::create_directories(parent, error);
  if (error) problem = "cannot create folder '" + parent.string() + "': " + error.message();
  return !error;
}

}  // namespace

struct ProfileStore::Impl {
  std::string path;
  bool persistent = false;
  // Statements are declared after the connection so they are finalized before it closes.
  Connection db;
  Statement begin, commit, rollback, clear, upsert, erase;
  Cache cache;
  std::vector<Cache::value_type*> pending;
  std::vector<std::string> erased;  // keys to delete from the file at the next commit
  bool clearPending = false;
  bool commitFailing = false;  // logged once per run of failed commits

  ~Impl() { commitChanges(); }

  std::optional<OpenError> connect(const std::string& target);
  void disconnect();
  void openFallback();

  void checkIdentityAndConfigure();
  void migrateFrom(int version);
  void prepareStatements();
  void loadCache();

  template <typename T>
  const T* find(std::string_view key) const;
  template <typename T>
  void write(std::string_view key, T value);
  void forget(std::string_view key);
  void forgetAll();

  void commitChanges();
  bool step(const Statement& statement);
  bool writeRow(const Cache::value_type& row);
  bool eraseRow(const std::string& key);
  void settle();
};

std::optional<OpenError> ProfileStore::Impl::connect(const std::string& target) {
  try {
    sqlite3* raw = nullptr;
    const int code = sqlite3_open_v2(
        target.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    db.reset(raw);
    if (code != SQLITE_OK) fail(db.get(), code, "open");
    sqlite3_extended_result_codes(db.get(), 1);
    checkIdentityAndConfigure();
    prepareStatements();
    loadCache();
    return std::nullopt;
  } catch (const OpenError& error) {
    disconnect();
    return error;
  }
}

// Only used when opening failed. A close must not copy the -wal into the file: a damaged file is kept
// as evidence and a newer game's file is not ours to change.
void ProfileStore::Impl::disconnect() {
  for (Statement* statement : {&begin, &commit, &rollback, &clear, &upsert}) statement->reset();
  if (db) sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  db.reset();
  cache.clear();
  pending.clear();
}

void ProfileStore::Impl::openFallback() {
  persistent = false;
  if (connect(":memory:")) db.reset();  // out of memory; writes are then simply kept in the cache
}

// Reads only, so a foreign database is left byte for byte as it was.
void ProfileStore::Impl::checkIdentityAndConfigure() {
  sqlite3* handle = db.get();
  const int application = runForInt(handle, "PRAGMA application_id");
  const int version = runForInt(handle, "PRAGMA user_version");
  const int objects = runForInt(handle, "SELECT count(*) FROM sqlite_schema");
  const bool empty = application == 0 && version == 0 && objects == 0;
  if (!empty && application != kApplicationId)
    throw OpenError{Failure::Damaged, "another program's database"};
  if (!empty && version < 1) throw OpenError{Failure::Damaged, "no schema version"};
  if (version > kSchemaVersion) {
    throw OpenError{Failure::Newer, "schema version " + std::to_string(version) + " is newer than " +
                                        std::to_string(kSchemaVersion)};
  }
  const std::string check = runOnce(handle, "PRAGMA quick_check");
  if (check != "ok") throw OpenError{Failure::Damaged, "integrity check: " + check};

  // WAL with synchronous=NORMAL: a commit has reached the OS (write() to the -wal) when it returns, so
  // killing the process never loses it; only a power cut or OS crash can drop the last commits, and
  // even then the file stays consistent. FULL would add an fsync to every frame that changed something.
  const std::string journal = runOnce(handle, "PRAGMA journal_mode=WAL");
  const char* file = sqlite3_db_filename(handle, "main");
  const bool inMemory = !file || *file == '\0';
  if (journal != "wal" && !inMemory) log::warning("profile: journal mode is " + journal + ", not wal");
  runOnce(handle, "PRAGMA synchronous=NORMAL");
  // The -wal file stays between runs (emptied into the store at close, as usual): a game start would
  // otherwise create a fresh one and wait for the disk to sync its header.
  if (!inMemory) {
    int keep = 1;
    sqlite3_file_control(handle, "main", SQLITE_FCNTL_PERSIST_WAL, &keep);
  }
  migrateFrom(version);
}

void ProfileStore::Impl::migrateFrom(int version) {
  if (version >= kSchemaVersion) return;
  sqlite3* handle = db.get();
  runOnce(handle, "BEGIN IMMEDIATE");
  for (int step = version; step < kSchemaVersion; ++step) runScript(handle, kMigrations[step]);
  runOnce(handle, "PRAGMA application_id=" + std::to_string(kApplicationId));
  runOnce(handle, "PRAGMA user_version=" + std::to_string(kSchemaVersion));
  runOnce(handle, "COMMIT");  // a throw before this closes the connection, which rolls back
}

void ProfileStore::Impl::prepareStatements() {
  sqlite3* handle = db.get();
  begin = prepare(handle, "BEGIN IMMEDIATE", SQLITE_PREPARE_PERSISTENT);
  commit = prepare(handle, "COMMIT", SQLITE_PREPARE_PERSISTENT);
  rollback = prepare(handle, "ROLLBACK", SQLITE_PREPARE_PERSISTENT);
  clear = prepare(handle, "DELETE FROM entries", SQLITE_PREPARE_PERSISTENT);
  erase = prepare(handle, "DELETE FROM entries WHERE key = ?1", SQLITE_PREPARE_PERSISTENT);
  upsert = prepare(handle,
                   "INSERT INTO entries (key, type, value) VALUES (?1, ?2, ?3)"
                   " ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value",
                   SQLITE_PREPARE_PERSISTENT);
}

void ProfileStore::Impl::loadCache() {
  sqlite3* handle = db.get();
  Statement select = prepare(handle, "SELECT key, type, value FROM entries");
  for (;;) {
    const int code = sqlite3_step(select.get());
    if (code == SQLITE_DONE) return;
    if (code != SQLITE_ROW) fail(handle, code, "reading entries");
    sqlite3_stmt* row = select.get();
    Value value;
    switch (sqlite3_column_int(row, 1)) {
      case 0:
        value = static_cast<std::int32_t>(sqlite3_column_int(row, 2));
        break;
      case 1:
        value = static_cast<float>(sqlite3_column_double(row, 2));
        break;
      case 2:
        value = columnText(row, 2);
        break;
      default:
        throw OpenError{Failure::Damaged, "entry with unknown type"};
    }
    cache.insert_or_assign(columnText(row, 0), Entry{std::move(value)});
  }
}

template <typename T>
const T* ProfileStore::Impl::find(std::string_view key) const {
  const auto it = cache.find(key);
  if (it == cache.end()) return nullptr;
  if (const auto* held = std::get_if<T>(&it->second.value)) return held;
  std::string message = "profile: key '";
  message += key;
  message += "' holds ";
  message += kTypeNames[it->second.value.index()];
  message += ", read as ";
  message += kTypeNames[typeIndex<T>()];
  message += "; using the default";
  log::warning(message);
  return nullptr;
}

template <typename T>
void ProfileStore::Impl::write(std::string_view key, T value) {
  auto it = cache.find(key);
  if (it == cache.end()) {
    it = cache.emplace(std::string(key), Entry{toValue(value)}).first;
  } else if (sameValue(it->second.value, value)) {
    return;
  } else {
    assign(it->second.value, value);
  }
  if (!it->second.pending) {
    it->second.pending = true;
    pending.push_back(&*it);  // map nodes never move, so the pointer stays valid until erased
  }
}

void ProfileStore::Impl::forget(std::string_view key) {
  auto it = cache.find(key);
  if (it == cache.end()) return;
  // A write not yet committed goes with the key; the row already in the file goes at the next commit.
  std::erase(pending, &*it);
  erased.push_back(it->first);
  cache.erase(it);
}

void ProfileStore::Impl::forgetAll() {
  pending.clear();
  erased.clear();
  cache.clear();
  clearPending = true;
}

bool ProfileStore::Impl::step(const Statement& statement) {
  const int code = sqlite3_step(statement.get());
  sqlite3_reset(statement.get());
  return code == SQLITE_DONE;
}

bool ProfileStore::Impl::eraseRow(const std::string& key) {
  sqlite3_bind_text(erase.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  const bool ok = step(erase);
  sqlite3_clear_bindings(erase.get());
  return ok;
}

bool ProfileStore::Impl::writeRow(const Cache::value_type& row) {
  sqlite3_stmt* statement = upsert.get();
  const Value& value = row.second.value;
  sqlite3_bind_text(statement, 1, row.first.data(), static_cast<int>(row.first.size()), SQLITE_STATIC);
  sqlite3_bind_int(statement, 2, static_cast<int>(value.index()));
  if (const auto* number = std::get_if<std::int32_t>(&value)) {
    sqlite3_bind_int(statement, 3, *number);
  } else if (const auto* real = std::get_if<float>(&value)) {
    sqlite3_bind_double(statement, 3, *real);
  } else {
    const auto& text = std::get<std::string>(value);
    sqlite3_bind_text(statement, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
  }
  const bool ok = step(upsert);
  sqlite3_clear_bindings(statement);
  return ok;
}

void ProfileStore::Impl::commitChanges() {
  if (!clearPending && pending.empty() && erased.empty()) return;
  if (!db) {
    settle();
    return;
  }
  bool ok = step(begin) && (!clearPending || step(clear));
  // Deletions first, so a key written again after its deletion is stored.
  for (std::size_t i = 0; ok && i < erased.size(); ++i) ok = eraseRow(erased[i]);
  for (std::size_t i = 0; ok && i < pending.size(); ++i) ok = writeRow(*pending[i]);
  ok = ok && step(commit);
  if (ok) {
    settle();
    return;
  }
  if (!commitFailing) {
    log::error("profile: could not save to '" + path + "': " + sqlite3_errmsg(db.get()) + "; will retry");
    commitFailing = true;
  }
  if (!sqlite3_get_autocommit(db.get())) step(rollback);  // changes stay pending for the next commit
}

void ProfileStore::Impl::settle() {
  for (Cache::value_type* row : pending) row->second.pending = false;
  pending.clear();
  erased.clear();
  clearPending = false;
  if (commitFailing) log::info("profile: saving to '" + path + "' works again");
  commitFailing = false;
}

ProfileStore::ProfileStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ProfileStore::~ProfileStore() = default;
ProfileStore::ProfileStore(ProfileStore&&) noexcept = default;
ProfileStore& ProfileStore::operator=(ProfileStore&&) noexcept = default;

std::unique_ptr<ProfileStore> ProfileStore::open(const std::string& path) {
  auto impl = std::make_unique<Impl>();
  impl->path = path;
  impl->persistent = true;
  std::string folderProblem;
  if (!makeParentFolders(path, folderProblem)) {
    log::error("profile: " + folderProblem + "; progress is kept in memory only");
    impl->openFallback();
    return std::unique_ptr<ProfileStore>(new ProfileStore(std::move(impl)));
  }
  std::optional<OpenError> problem = impl->connect(path);
  if (problem && problem->kind == Failure::Damaged) {
    if (const auto moved = moveAside(path)) {
      log::error("profile: '" + path + "' is not a valid profile store (" + problem->detail +
                 "); moved it to '" + *moved + "' and starting a fresh one");
      problem = impl->connect(path);
    } else {
      problem->detail += "; it could not be moved aside either";
      problem->kind = Failure::Unavailable;
    }
  }
  if (problem) {
    const char* why =
        problem->kind == Failure::Newer ? "written by a newer version of the game" : "cannot be used";
    log::error("profile: '" + path + "' " + why + " (" + problem->detail +
               "); leaving it untouched, progress is kept in memory only");
    impl->openFallback();
  }
  return std::unique_ptr<ProfileStore>(new ProfileStore(std::move(impl)));
}

std::unique_ptr<ProfileStore> ProfileStore::openInMemory() {
  auto impl = std::make_unique<Impl>();
  impl->path = ":memory:";
  impl->openFallback();
  return std::unique_ptr<ProfileStore>(new ProfileStore(std::move(impl)));
}

std::int32_t ProfileStore::getInt(std::string_view key) const {
  const auto* value = impl_->find<std::int32_t>(key);
  return value ? *value : 0;
}

float ProfileStore::getFloat(std::string_view key) const {
  const auto* value = impl_->find<float>(key);
  return value ? *value : 0.0f;
}

std::string ProfileStore::getString(std::string_view key) const {
  const auto* value = impl_->find<std::string>(key);
  return value ? *value : std::string();
}

void ProfileStore::setInt(std::string_view key, std::int32_t value) {
  impl_->write(key, value);
}
void ProfileStore::setFloat(std::string_view key, float value) {
  impl_->write(key, value);
}
void ProfileStore::setString(std::string_view key, std::string_view value) {
  impl_->write(key, value);
}

bool ProfileStore::hasKey(std::string_view key) const {
  return impl_->cache.contains(key);
}
ProfileType ProfileStore::typeOf(std::string_view key) const {
  const auto it = impl_->cache.find(key);
  if (it == impl_->cache.end()) return ProfileType::Absent;
  return static_cast<ProfileType>(it->second.value.index() + 1);
}

void ProfileStore::deleteKey(std::string_view key) {
  impl_->forget(key);
}
void ProfileStore::deleteAll() {
  impl_->forgetAll();
}
void ProfileStore::save() {
  impl_->commitChanges();
}
void ProfileStore::commitFrame() {
  impl_->commitChanges();
}
bool ProfileStore::dirty() const {
  return impl_->clearPending || !impl_->pending.empty() || !impl_->erased.empty();
}
bool ProfileStore::persistent() const {
  return impl_->persistent;
}
const std::string& ProfileStore::path() const {
  return impl_->path;
}

std::string defaultProfilePath() {
  const auto variable = [](const char* name) -> std::string {
    const char* value = std::getenv(name);
    return value ? value : "";
  };
  if (std::string path = variable("MOPO_PROFILE"); !path.empty()) return path;
  // Relative XDG paths are invalid by the XDG rules and must be ignored.
  if (fs::path data = variable("XDG_DATA_HOME"); data.is_absolute())
    return (data / "mopo" / "profile.db").string();
  if (fs::path home = variable("HOME"); !home.empty()) {
    return (home / ".local" / "share" / "mopo" / "profile.db").string();
  }
  return "profile.db";
}

}  // namespace mopo
