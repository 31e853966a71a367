/*
 * Stores accounts, sessions, scores, display names and user data in one SQLite file. Writes arrive
 * as batches in commitBatch, which runs them in one transaction on the writer connection and fills
 * in their outputs; score and name changes draw numbers from one counter that the writer thread
 * advances. Reads borrow a pooled connection through reader(), and the Lease returns it with its
 * statements ended. Another connection copies the write-ahead log into the database on its own
 * thread. The constructor must upgrade the schema before preparing statements, and read the last
 * number before the writer starts.
 */
#include "services/backend/SqliteStorage.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <thread>
#include <set>

namespace mopo::backend {
namespace {

constexpr int kSchemaVersion = 2;

// The tables as of schema 1. The final insert leaves an existing version row alone, so a new file
// starts at 1 and then takes the same upgrade step as an old one, while a file already at 2 stays
// at 2.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS accounts(
  id INTEGER PRIMARY KEY, title TEXT NOT NULL, id_hash TEXT NOT NULL, display_name TEXT,
  name_seq INTEGER NOT NULL DEFAULT 0, created_at INTEGER NOT NULL, UNIQUE(title, id_hash));
CREATE TABLE IF NOT EXISTS sessions(
  ticket_hash TEXT PRIMARY KEY, player INTEGER NOT NULL, title TEXT NOT NULL, expires_at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS sessions_expiry ON sessions(expires_at);
CREATE TABLE IF NOT EXISTS scores(
  title TEXT NOT NULL, statistic TEXT NOT NULL, version INTEGER NOT NULL, player INTEGER NOT NULL,
  value INTEGER NOT NULL, seq INTEGER NOT NULL, PRIMARY KEY(title, statistic, version, player)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS user_data(
  player INTEGER NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL, PRIMARY KEY(player, key)) WITHOUT ROWID;
INSERT OR IGNORE INTO meta VALUES('schema', 1);
)";

// Schema 2: each score keeps the replay that set it and what identifies its run (none for scores
// stored before records were checked).
constexpr const char* kToSchema2 = R"(
ALTER TABLE scores ADD COLUMN replay BLOB;
ALTER TABLE scores ADD COLUMN run_hash TEXT;
CREATE INDEX scores_run ON scores(title, statistic, run_hash) WHERE run_hash IS NOT NULL;
UPDATE meta SET value = 2 WHERE key = 'schema';
)";

// Raw bytes for a BLOB parameter; none binds NULL.
struct Blob {
  // A reference, so the optional has to outlive the use() call that binds it; the bytes themselves
  // are copied during the bind.
  const std::optional<std::string>& bytes;
};

[[noreturn]] void fail(sqlite3* db, const std::string& what) {
  throw StorageError(what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

// One prepared statement, reset for every use.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    // The statement is kept for the life of its connection, which is what the persistent flag
    // tells SQLite. On an error stmt_ stays null, so the destructor that is skipped by the throw
    // would have had nothing to finalize.
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK)
      fail(db, "prepare");
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Starts a use: clears the last one's state and binds the arguments in order.
  template <typename... Args>
  Statement& use(const Args&... args) {
    // The result is ignored on purpose: sqlite3_reset repeats the error of the last step, which
    // step() has already thrown. Bindings survive a reset, so they are cleared separately.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    // The comma fold runs left to right, so the first argument becomes ?1, the second ?2 and so
    // on; the SQL in prepare() depends on that order.
    int i = 0;
    (bind(++i, args), ...);
    return *this;
  }
  // True while there is a row; throws on errors.
  bool step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail(db_, "step");
  }
  // Steps to the end and drops the rows, so the statement is finished and holds no lock or
  // snapshot of its own afterwards.
  void run() {
    while (step()) {
    }
  }
  // The column readers are valid while the statement stands on a row, that is after step()
  // returned true and before the next step or reset.
  std::int64_t integer(int col) const { return sqlite3_column_int64(stmt_, col); }
  bool isNull(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
  std::string blob(int col) const {
    // SQLite gives a null pointer for a zero-length blob as well as for NULL, so both come back as
    // an empty string; a caller that must tell them apart has to ask in SQL or with isNull().
    const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, col));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col))) : std::string();
  }
  std::string text(int col) const {
    // The text is fetched before its byte count, because the fetch may convert the value and the
    // count has to be that of the converted text.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col))) : std::string();
  }

 private:
  void bind(int i, std::int64_t v) { check(sqlite3_bind_int64(stmt_, i, v)); }
  void bind(int i, int v) { check(sqlite3_bind_int64(stmt_, i, v)); }
  void bind(int i, const std::string& v) {
    // SQLITE_TRANSIENT makes SQLite take its own copy, so an argument may be a temporary that is
    // gone before the statement is stepped.
    check(sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
  }
  void bind(int i, const std::optional<std::string>& v) {
    if (v) bind(i, *v);
    else check(sqlite3_bind_null(stmt_, i));
  }
  void bind(int i, const Blob& b) {
    if (!b.bytes) return check(sqlite3_bind_null(stmt_, i));
    // A present but empty string binds a zero-length blob rather than NULL, so "replay IS NOT
    // NULL" still holds for it.
    check(sqlite3_bind_blob(stmt_, i, b.bytes->data(), static_cast<int>(b.bytes->size()), SQLITE_TRANSIENT));
  }
  void check(int rc) {
    if (rc != SQLITE_OK) fail(db_, "bind");
  }

  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// Ends every statement left part-way through, so a connection holds no read snapshot between calls.
void resetBusy(sqlite3* db) {
  // A query that stopped at its first row is still busy and pins the snapshot it read. Left so,
  // the connection would go on seeing old data, and checkpoints could not move past that snapshot.
  for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s))
    if (sqlite3_stmt_busy(s)) sqlite3_reset(s);
}

void exec(sqlite3* db, const char* sql) {
  char* message = nullptr;
  // The message is allocated by SQLite, so it is copied into a string and freed before the throw.
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    std::string text = message ? message : "exec";
    sqlite3_free(message);
    throw StorageError(text);
  }
}

}  // namespace

// A connection with every statement the back-end uses prepared once.
struct SqliteStorage::Connection {
  // Owned by this struct. The statements below belong to it and must be finalized before it is
  // closed.
  sqlite3* db = nullptr;
  std::unique_ptr<Statement> begin, commit, rollback;
  std::unique_ptr<Statement> findAccount, insertAccount, insertSession, findSession, purgeSessions;
  std::unique_ptr<Statement> upsertScore, setName, userKeys, upsertUserData, userData, findReplay, runOwner;
  std::unique_ptr<Statement> scanBoard, boards, scanNames, lastScoreSeq, lastNameSeq, scoresAfter, namesAfter;

  Connection(const std::string& path, bool full) {
    // NOMUTEX leaves out SQLite's own locking of the connection, so two threads must not use one
    // at the same time. The pool keeps to this by lending a connection to one Lease at a time.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
      // A failed open usually still yields a handle. The message is read from it before the close,
      // and the close is done here because the destructor does not run when the constructor
      // throws.
      std::string why = db ? sqlite3_errmsg(db) : "out of memory";
      sqlite3_close(db);
      throw StorageError("cannot open " + path + ": " + why);
    }
    // Waits up to 10 seconds for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(db, 10000);
    // With the write-ahead log, readers keep working on their snapshot while the writer commits.
    exec(db, full ? "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;" : "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
  }
  ~Connection() {
    // Members are destroyed after this body, which would be too late: sqlite3_close refuses while
    // statements are open. A statement added to the struct has to be added here as well.
    begin.reset(), commit.reset(), rollback.reset(), findAccount.reset(), insertAccount.reset();
    insertSession.reset(), findSession.reset(), purgeSessions.reset(), upsertScore.reset(), setName.reset();
    userKeys.reset(), upsertUserData.reset(), userData.reset(), findReplay.reset(), runOwner.reset(), scanBoard.reset(), boards.reset();
    scanNames.reset(), lastScoreSeq.reset(), lastNameSeq.reset(), scoresAfter.reset(), namesAfter.reset();
    sqlite3_close(db);
  }

  // Kept apart from the constructor because the SQL names tables and columns that exist only after
  // the schema is up to date. The checkpoint connection does without these statements.
  void prepare() {
    auto p = [&](const char* sql) { return std::make_unique<Statement>(db, sql); };
    // IMMEDIATE takes the write lock at the start, so an operation that reads first and writes
    // later cannot fail half-way on getting the lock.
    begin = p("BEGIN IMMEDIATE");
    commit = p("COMMIT");
    rollback = p("ROLLBACK");
    findAccount = p("SELECT id FROM accounts WHERE title = ?1 AND id_hash = ?2");
    insertAccount = p("INSERT INTO accounts(title, id_hash, created_at) VALUES(?1, ?2, ?3)");
    insertSession = p("INSERT OR REPLACE INTO sessions(ticket_hash, player, title, expires_at) VALUES(?1, ?2, ?3, ?4)");
    findSession = p("SELECT player, title, expires_at FROM sessions WHERE ticket_hash = ?1");
    // Strictly less: a ticket whose expiry equals the given time is kept.
    purgeSessions = p("DELETE FROM sessions WHERE expires_at < ?1");
    // Returns a row only when something was stored. With 500 stored and its replay, sending 300 or
    // another 500 changes nothing, so a tie keeps the older sequence number. With 500 stored
    // without a replay, sending 300 with one replaces it.
    upsertScore = p(
        "INSERT INTO scores(title, statistic, version, player, value, seq, replay, run_hash) "
        "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) "
        "ON CONFLICT(title, statistic, version, player) DO UPDATE SET value = excluded.value, seq = excluded.seq, "
        "replay = excluded.replay, run_hash = excluded.run_hash "
        "WHERE excluded.value > scores.value OR (scores.replay IS NULL AND excluded.replay IS NOT NULL) "
        "RETURNING value, seq");
    setName = p("UPDATE accounts SET display_name = ?1, name_seq = ?2 WHERE id = ?3");
    userKeys = p("SELECT key FROM user_data WHERE player = ?1");
    upsertUserData = p(
        "INSERT INTO user_data(player, key, value) VALUES(?1, ?2, ?3) "
        "ON CONFLICT(player, key) DO UPDATE SET value = excluded.value");
    userData = p("SELECT key, value FROM user_data WHERE player = ?1 ORDER BY key");
    findReplay = p(
        "SELECT replay FROM scores WHERE title = ?1 AND statistic = ?2 AND version = ?3 AND player = ?4 "
        "AND replay IS NOT NULL");
    // Leaves the version out, so a run counts across all versions of the statistic. Comparing
    // run_hash for equality rules out NULL, which lets the partial index scores_run serve the
    // search.
    runOwner = p("SELECT player FROM scores WHERE title = ?1 AND statistic = ?2 AND run_hash = ?3 AND player <> ?4 LIMIT 1");
    scanBoard = p(
        "SELECT player, value, seq, replay IS NOT NULL FROM scores WHERE title = ?1 AND statistic = ?2 AND version = ?3");
    boards = p("SELECT title, statistic, max(version) FROM scores GROUP BY title, statistic");
    scanNames = p("SELECT id, display_name, name_seq FROM accounts WHERE display_name IS NOT NULL");
    // coalesce turns the NULL that max() gives for an empty table into 0, so the first number
    // handed out is 1.
    lastScoreSeq = p("SELECT coalesce(max(seq), 0) FROM scores");
    lastNameSeq = p("SELECT coalesce(max(name_seq), 0) FROM accounts");
    scoresAfter = p(
        "SELECT title, statistic, version, player, value, seq, replay IS NOT NULL FROM scores WHERE seq > ?1 "
        "ORDER BY seq LIMIT ?2");
    // Unlike scanNames this includes cleared names, because a follower has to learn that a name is
    // gone.
    namesAfter = p("SELECT id, display_name, name_seq FROM accounts WHERE name_seq > ?1 ORDER BY name_seq LIMIT ?2");
  }
};

struct SqliteStorage::Impl {
  std::unique_ptr<Connection> writer;
  // Checkpoints run on a connection and thread of their own, so the writer never waits for one.
  std::unique_ptr<Connection> checkpointer;
  std::thread checkpoints;
  std::mutex checkpointMutex;
  std::condition_variable checkpointWake;
  // Guarded by checkpointMutex, like the waiting on checkpointWake.
  bool stopping = false;
  void checkpointLoop();
  std::int64_t seq = 0;  // the last sequence number handed out; the writer thread owns it
  std::mutex poolMutex;
  std::vector<std::unique_ptr<Connection>> idle;

  void run(Connection& c, LoginOp& op);
  void run(Connection& c, StatsOp& op);
  void run(Connection& c, NameOp& op);
  void run(Connection& c, UserDataOp& op);
  void run(Connection& c, PurgeOp& op);
};

// A reading connection borrowed from the pool for one call; a worker that finds none free opens one,
// so there are as many as there are workers reading at once.
class SqliteStorage::Lease {
 public:
  Lease(Impl& impl, std::unique_ptr<Connection> c) : impl_(impl), c_(std::move(c)) {}
  // A moved-from Lease holds no connection, and its destructor then returns at once, so a
  // connection goes back to the pool a single time.
  Lease(Lease&&) = default;
  ~Lease() {
    if (!c_) return;
    // Ends queries that stopped early, so the next borrower starts on a fresh snapshot. This is
    // done before taking the lock, while the connection still belongs to this thread alone.
    resetBusy(c_->db);
    std::lock_guard lock(impl_.poolMutex);
    impl_.idle.push_back(std::move(c_));
  }
  Connection* operator->() const { return c_.get(); }

 private:
  Impl& impl_;
  std::unique_ptr<Connection> c_;
};

SqliteStorage::Lease SqliteStorage::reader() {
  {
    std::lock_guard lock(impl_->poolMutex);
    if (!impl_->idle.empty()) {
      auto c = std::move(impl_->idle.back());
      impl_->idle.pop_back();
      return Lease(*impl_, std::move(c));
    }
  }
  // Opened outside the pool lock, so other readers need not wait for it. The connection joins the
  // pool when its Lease ends and stays open until the storage is destroyed.
  auto c = std::make_unique<Connection>(path_, false);
  c->prepare();
  return Lease(*impl_, std::move(c));
}

SqliteStorage::SqliteStorage(const std::string& path, Sync sync) : path_(path), impl_(std::make_unique<Impl>()) {
  impl_->writer = std::make_unique<Connection>(path, sync == Sync::Full);
  sqlite3* db = impl_->writer->db;
  exec(db, kSchema);
  {
    Statement schema(db, "SELECT value FROM meta WHERE key = 'schema'");
    const std::int64_t found = schema.use().step() ? schema.integer(0) : kSchemaVersion;
    if (found > kSchemaVersion)
      throw StorageError(path + " was written by a newer server (schema " + std::to_string(found) + ")");
    // Resetting matters because the query above stopped on its row and would still be reading
    // while the tables are altered.
    schema.use();  // ends the read before the schema changes
    if (found < 2) {
      // The new columns, the index and the version number change together. If a step fails the
      // file is still a complete schema 1, and the next start can try the upgrade again.
      exec(db, "BEGIN IMMEDIATE");
      try {
        exec(db, kToSchema2);
        exec(db, "COMMIT");
      } catch (...) {
        exec(db, "ROLLBACK");
        throw;
      }
    }
  }
  impl_->writer->prepare();
  // Turns off the checkpoint that a commit would otherwise run itself once the log has grown;
  // checkpointLoop does that work instead.
  exec(db, "PRAGMA wal_autocheckpoint=0;");
  impl_->checkpointer = std::make_unique<Connection>(path, sync == Sync::Full);
  impl_->checkpoints = std::thread([impl = impl_.get()] { impl->checkpointLoop(); });
  // Has to come after the upgrade, since it borrows a reader that prepares every statement, and
  // before startWriters, after which the writer thread owns the counter.
  impl_->seq = lastSeq();
  startWriters(1);
}

SqliteStorage::~SqliteStorage() {
  // The writer must finish first: it drains its queue through commitBatch, which needs this class
  // and impl_ intact. The base destructor calls this again, which then does nothing.
  stopWriter();
  {
    std::lock_guard lock(impl_->checkpointMutex);
    impl_->stopping = true;
  }
  impl_->checkpointWake.notify_all();
  impl_->checkpoints.join();
}

// Runs a checkpoint about four times a second until told to stop. The mutex is released during the
// copy, so the destructor can set the flag meanwhile. An early wake-up merely checkpoints sooner,
// and a checkpoint that could not finish is continued by a later round.
void SqliteStorage::Impl::checkpointLoop() {
  std::unique_lock lock(checkpointMutex);
  while (!stopping) {
    checkpointWake.wait_for(lock, std::chrono::milliseconds(250));
    lock.unlock();
    // Passive: copies what no reader still needs into the database file, beside the writer's commits.
    sqlite3_wal_checkpoint_v2(checkpointer->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    lock.lock();
  }
}

// The lane is ignored because the constructor starts a single writer. A failure is thrown to
// Storage, which tries the operations again one by one.
void SqliteStorage::commitBatch(const std::vector<WriteOp*>& batch, std::size_t) {
  Connection& c = *impl_->writer;
  c.begin->use().run();
  try {
    // Operations see the effects of those before them in the batch: of two logins creating the
    // same new account, the first inserts it and the second finds it.
    for (WriteOp* op : batch) std::visit([&](auto& o) { impl_->run(c, o); }, *op);
    // An account lookup stops on its row. Ending it here lets the commit release the read snapshot
    // too.
    resetBusy(c.db);
    c.commit->use().run();
  } catch (...) {
    // SQLite may already have rolled back by itself, and then ROLLBACK fails. That second error is
    // dropped so the caller gets the one that caused it. The counter is not wound back, which
    // leaves gaps but keeps the order.
    try {
      resetBusy(c.db);
      c.rollback->use().run();
    } catch (...) {
    }
    throw;
  }
}

// Takes the known player, else looks the account up, else creates it when asked. With no player at
// the end no session is stored, and op.player stays empty to say so.
void SqliteStorage::Impl::run(Connection& c, LoginOp& op) {
  op.player = op.knownPlayer;
  if (!op.player) {
    if (c.findAccount->use(op.title, op.idHash).step()) op.player = c.findAccount->integer(0);
  }
  if (!op.player && op.create) {
    c.insertAccount->use(op.title, op.idHash, op.now).run();
    // The id column is the rowid. It must be read before the session is inserted, because that
    // insert changes the last rowid.
    op.player = sqlite3_last_insert_rowid(c.db);
    op.created = true;
  }
  if (op.player) c.insertSession->use(op.ticketHash, *op.player, op.title, op.expiresAt).run();
}

void SqliteStorage::Impl::run(Connection& c, StatsOp& op) {
  for (const StatWrite& w : op.writes) {
    // A number is used up even when the value is not stored, so sequence numbers have gaps;
    // readers rely on their order alone.
    const std::int64_t mySeq = ++seq;
    if (c.upsertScore
            ->use(op.title, w.statistic, w.version, op.player, static_cast<std::int64_t>(w.value), mySeq, Blob{w.replay},
                  w.runHash)
            .step()) {
      op.applied.push_back({op.title, w.statistic, w.version, op.player,
                            static_cast<std::int32_t>(c.upsertScore->integer(0)), c.upsertScore->integer(1),
                            w.replay.has_value()});
      // Finishes the statement after its returned row, so no write is left open when the next one
      // starts or the batch commits.
      c.upsertScore->run();
    }
  }
}

void SqliteStorage::Impl::run(Connection& c, NameOp& op) {
  // Names and scores share the counter, so one number marks a position in both streams. An empty
  // name binds NULL and clears it.
  op.seq = ++seq;
  c.setName->use(op.name, op.seq, op.player).run();
}

void SqliteStorage::Impl::run(Connection& c, UserDataOp& op) {
  std::set<std::string> keys;
  // Collects the union of stored and sent keys, so overwriting costs nothing. With 99 stored and a
  // limit of 100, sending one old and one new key gives 100 and passes; two new keys give 101 and
  // nothing is written.
  for (Statement& s = c.userKeys->use(op.player); s.step();) keys.insert(s.text(0));
  for (const auto& [k, v] : op.data) keys.insert(k);
  if (keys.size() > op.maxKeys) {
    op.tooManyKeys = true;
    return;
  }
  for (const auto& [k, v] : op.data) c.upsertUserData->use(op.player, k, v).run();
}

void SqliteStorage::Impl::run(Connection& c, PurgeOp& op) { c.purgeSessions->use(op.now).run(); }

std::optional<std::int64_t> SqliteStorage::findAccount(const std::string& title, const std::string& idHash) {
  auto c = reader();
  if (c->findAccount->use(title, idHash).step()) return c->findAccount->integer(0);
  return std::nullopt;
}

std::optional<SessionInfo> SqliteStorage::findSession(const std::string& ticketHash) {
  auto c = reader();
  // Expiry is not tested here: an expired ticket that has not been purged is still returned, with
  // its time for the caller to judge.
  Statement& s = c->findSession->use(ticketHash);
  if (!s.step()) return std::nullopt;
  return SessionInfo{s.integer(0), s.text(1), s.integer(2)};
}

std::map<std::string, std::string> SqliteStorage::userData(std::int64_t player) {
  auto c = reader();
  std::map<std::string, std::string> out;
  for (Statement& s = c->userData->use(player); s.step();) out.emplace(s.text(0), s.text(1));
  return out;
}

std::optional<std::string> SqliteStorage::replayOf(const std::string& title, const std::string& statistic,
                                                  std::int64_t version, std::int64_t player) {
  auto c = reader();
  Statement& s = c->findReplay->use(title, statistic, version, player);
  if (!s.step()) return std::nullopt;
  return s.blob(0);
}

std::optional<std::int64_t> SqliteStorage::runOwner(const std::string& title, const std::string& statistic,
                                                   const std::string& runHash, std::int64_t player) {
  auto c = reader();
  Statement& s = c->runOwner->use(title, statistic, runHash, player);
  if (!s.step()) return std::nullopt;
  return s.integer(0);
}

void SqliteStorage::scanBoard(const std::string& title, const std::string& statistic, std::int64_t version,
                              const std::function<void(const ScoreChange&)>& row) {
  auto c = reader();
  // One record is reused for all rows, so the callback must copy what it wants to keep. The
  // connection stays borrowed for the whole scan, and the rows come in no promised order.
  ScoreChange r{title, statistic, version, 0, 0, 0};
  for (Statement& s = c->scanBoard->use(title, statistic, version); s.step();) {
    r.player = s.integer(0);
    r.value = static_cast<std::int32_t>(s.integer(1));
    r.seq = s.integer(2);
    r.checked = s.integer(3) != 0;
    row(r);
  }
}

std::vector<Storage::BoardId> SqliteStorage::boards() {
  auto c = reader();
  std::vector<BoardId> out;
  for (Statement& s = c->boards->use(); s.step();) out.push_back({s.text(0), s.text(1), s.integer(2)});
  return out;
}

void SqliteStorage::scanNames(const std::function<void(const NameChange&)>& row) {
  auto c = reader();
  for (Statement& s = c->scanNames->use(); s.step();) row({s.integer(0), s.text(1), s.integer(2)});
}

std::int64_t SqliteStorage::lastSeq() {
  auto c = reader();
  // An aggregate without GROUP BY yields one row even on an empty table, so the result of step()
  // needs no test. Scores up to 41 and names up to 57 give 57.
  c->lastScoreSeq->use().step();
  c->lastNameSeq->use().step();
  return std::max(c->lastScoreSeq->integer(0), c->lastNameSeq->integer(0));
}

void SqliteStorage::changesAfter(std::int64_t seq, std::size_t limit, std::vector<ScoreChange>& scores,
                                 std::vector<NameChange>& names) {
  // Appends to the two lists without clearing them. The limit cuts each list on its own: with a
  // limit of 2, scores may stop at 12 while names reach 40, so a caller going on from 40 would
  // skip score 13.
  auto c = reader();
  const auto n = static_cast<std::int64_t>(limit);
  for (Statement& s = c->scoresAfter->use(seq, n); s.step();)
    scores.push_back({s.text(0), s.text(1), s.integer(2), s.integer(3), static_cast<std::int32_t>(s.integer(4)),
                      s.integer(5), s.integer(6) != 0});
  for (Statement& s = c->namesAfter->use(seq, n); s.step();) {
    NameChange change{s.integer(0), std::nullopt, s.integer(2)};
    if (!s.isNull(1)) change.name = s.text(1);
    names.push_back(std::move(change));
  }
}

}  // namespace mopo::backend
