#include "services/backend/PostgresStorage.h"

#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <tuple>

#include "engine/net/backend/Hex.h"

namespace mopo::backend {
namespace {

constexpr int kSchemaVersion = 3;
// Serialises schema creation between processes starting together.
constexpr const char* kSchemaLock = "SELECT pg_advisory_lock(87800001)";
constexpr const char* kSchemaUnlock = "SELECT pg_advisory_unlock(87800001)";

constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS mopo_meta(key text PRIMARY KEY, value bigint NOT NULL);
CREATE TABLE IF NOT EXISTS mopo_accounts(
  id bigserial PRIMARY KEY, title text NOT NULL, id_hash text NOT NULL, display_name text,
  name_seq bigint NOT NULL DEFAULT 0, created_at bigint NOT NULL, UNIQUE(title, id_hash));
CREATE INDEX IF NOT EXISTS mopo_accounts_name_seq ON mopo_accounts(name_seq);
CREATE TABLE IF NOT EXISTS mopo_sessions(
  ticket_hash text PRIMARY KEY, player bigint NOT NULL, title text NOT NULL, expires_at bigint NOT NULL);
CREATE INDEX IF NOT EXISTS mopo_sessions_expiry ON mopo_sessions(expires_at);
CREATE TABLE IF NOT EXISTS mopo_scores(
  title text NOT NULL, statistic text NOT NULL, version bigint NOT NULL, player bigint NOT NULL,
  value int NOT NULL, seq bigint NOT NULL, PRIMARY KEY(title, statistic, version, player));
CREATE INDEX IF NOT EXISTS mopo_scores_seq ON mopo_scores(seq);
CREATE TABLE IF NOT EXISTS mopo_user_data(
  player bigint NOT NULL, key text NOT NULL, value text NOT NULL, PRIMARY KEY(player, key));
INSERT INTO mopo_meta VALUES('schema', 1) ON CONFLICT DO NOTHING;
)";

// Schema 2: each score keeps the replay that set it and what identifies its run (none for scores
// stored before records were checked).
constexpr const char* kToSchema2 = R"(
ALTER TABLE mopo_scores ADD COLUMN IF NOT EXISTS replay bytea;
ALTER TABLE mopo_scores ADD COLUMN IF NOT EXISTS run_hash text;
CREATE INDEX IF NOT EXISTS mopo_scores_run ON mopo_scores(title, statistic, run_hash) WHERE run_hash IS NOT NULL;
UPDATE mopo_meta SET value = 2 WHERE key = 'schema' AND value < 2;
)";

// Schema 3: sequence numbers come from a sequence instead of a counter row that every writing
// transaction held until its commit. The counter goes, so a server of the old schema still running
// fails its writes instead of numbering them out of order.
constexpr const char* kToSchema3 = R"(
DO $$
DECLARE m bigint;
BEGIN
  IF (SELECT value FROM mopo_meta WHERE key = 'schema') < 3 THEN
    CREATE SEQUENCE mopo_seq;
    m := greatest((SELECT max(seq) FROM mopo_scores), (SELECT max(name_seq) FROM mopo_accounts));
    IF to_regclass('mopo_counter') IS NOT NULL THEN
      EXECUTE 'SELECT greatest($1, (SELECT seq FROM mopo_counter WHERE id = 1))' INTO m USING m;
      DROP TABLE mopo_counter;
    END IF;
    IF m > 0 THEN PERFORM setval('mopo_seq', m); END IF;
    UPDATE mopo_meta SET value = 3 WHERE key = 'schema';
  END IF;
END $$;
)";

// Every statement, by name, prepared on each connection.
const std::pair<const char*, const char*> kStatements[] = {
    // Makes the transaction take its id before any sequence number: the reader's horizon relies on it.
    {"take_xid", "SELECT pg_current_xact_id()"},
    // Read under the sequence's buffer lock: a plain SELECT from the sequence may catch the value
    // nextval() writes ahead into its log record, above any number handed out.
    {"seq_taken", "SELECT coalesce(pg_sequence_last_value('mopo_seq'), 0)"},
    {"xids_done", "SELECT pg_snapshot_xmin(pg_current_snapshot()) >= $1::xid8"},
    {"find_account", "SELECT id FROM mopo_accounts WHERE title = $1 AND id_hash = $2"},
    {"insert_account",
     "INSERT INTO mopo_accounts(title, id_hash, created_at) VALUES($1, $2, $3) "
     "ON CONFLICT(title, id_hash) DO UPDATE SET title = excluded.title RETURNING id, (xmax = 0)"},
    {"insert_sessions",
     "INSERT INTO mopo_sessions(ticket_hash, player, title, expires_at) "
     "SELECT * FROM unnest($1::text[], $2::bigint[], $3::text[], $4::bigint[]) ON CONFLICT DO NOTHING"},
    {"find_session", "SELECT player, title, expires_at FROM mopo_sessions WHERE ticket_hash = $1"},
    {"purge_sessions", "DELETE FROM mopo_sessions WHERE expires_at < $1"},
    {"upsert_scores",
     "INSERT INTO mopo_scores(title, statistic, version, player, value, seq, replay, run_hash) "
     "SELECT u.t, u.s, u.v, u.p, u.val, nextval('mopo_seq'), u.r, u.h FROM "
     "unnest($1::text[], $2::text[], $3::bigint[], $4::bigint[], $5::int[], $6::bytea[], $7::text[]) "
     "AS u(t, s, v, p, val, r, h) "
     "ON CONFLICT(title, statistic, version, player) DO UPDATE SET value = excluded.value, seq = excluded.seq, "
     "replay = excluded.replay, run_hash = excluded.run_hash "
     "WHERE excluded.value > mopo_scores.value OR (mopo_scores.replay IS NULL AND excluded.replay IS NOT NULL) "
     "RETURNING title, statistic, version, player, value, seq, replay IS NOT NULL"},
    {"set_name",
     "UPDATE mopo_accounts SET display_name = $1, name_seq = nextval('mopo_seq') WHERE id = $2 RETURNING name_seq"},
    {"user_keys", "SELECT key FROM mopo_user_data WHERE player = $1"},
    {"upsert_user_data",
     "INSERT INTO mopo_user_data(player, key, value) VALUES($1, $2, $3) "
     "ON CONFLICT(player, key) DO UPDATE SET value = excluded.value"},
    {"user_data", "SELECT key, value FROM mopo_user_data WHERE player = $1 ORDER BY key"},
    {"scan_board",
     "SELECT player, value, seq, replay IS NOT NULL FROM mopo_scores "
     "WHERE title = $1 AND statistic = $2 AND version = $3"},
    {"find_replay",
     "SELECT replay FROM mopo_scores WHERE title = $1 AND statistic = $2 AND version = $3 AND player = $4 "
     "AND replay IS NOT NULL"},
    {"run_owner",
     "SELECT player FROM mopo_scores WHERE title = $1 AND statistic = $2 AND run_hash = $3 AND player <> $4 LIMIT 1"},
    {"boards", "SELECT title, statistic, max(version) FROM mopo_scores GROUP BY title, statistic"},
    {"scan_names", "SELECT id, display_name, name_seq FROM mopo_accounts WHERE display_name IS NOT NULL"},
    {"scores_after",
     "SELECT title, statistic, version, player, value, seq, replay IS NOT NULL FROM mopo_scores "
     "WHERE seq > $1 AND seq <= $3 ORDER BY seq LIMIT $2"},
    {"names_after",
     "SELECT id, display_name, name_seq FROM mopo_accounts WHERE name_seq > $1 AND name_seq <= $3 "
     "ORDER BY name_seq LIMIT $2"},
};

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// A parameter list in libpq's text form; none is a SQL NULL.
class Params {
 public:
  Params& add(std::string v) {
    values_.push_back(std::move(v));
    nulls_.push_back(false);
    return *this;
  }
  Params& add(std::int64_t v) { return add(std::to_string(v)); }
  Params& add(const std::optional<std::string>& v) {
    if (v) return add(*v);
    values_.emplace_back();
    nulls_.push_back(true);
    return *this;
  }
  std::vector<const char*> pointers() const {
    std::vector<const char*> out;
    for (std::size_t i = 0; i < values_.size(); ++i) out.push_back(nulls_[i] ? nullptr : values_[i].c_str());
    return out;
  }
  int size() const { return static_cast<int>(values_.size()); }

 private:
  std::vector<std::string> values_;
  std::vector<bool> nulls_;
};

// An array literal for one parameter: texts quoted with \ and " escaped, numbers as they are.
class ArrayText {
 public:
  void add(const std::string& text) {
    sep();
    out_ += '"';
    for (char c : text) {
      if (c == '"' || c == '\\') out_ += '\\';
      out_ += c;
    }
    out_ += '"';
  }
  void add(std::int64_t n) {
    sep();
    out_ += std::to_string(n);
  }
  // A text element; none is NULL.
  void addText(const std::optional<std::string>* text) {
    if (text && *text) return add(**text);
    sep();
    out_ += "NULL";
  }
  // Bytes for a bytea[] element, in bytea's hex form; none is NULL.
  void addBytes(const std::optional<std::string>* bytes) {
    if (!bytes || !*bytes) {
      sep();
      out_ += "NULL";
      return;
    }
    add("\\x" + net::hex(reinterpret_cast<const unsigned char*>((*bytes)->data()), (*bytes)->size()));
  }
  std::string done() const { return "{" + out_ + "}"; }

 private:
  void sep() {
    if (!out_.empty()) out_ += ',';
  }
  std::string out_;
};

}  // namespace

struct PostgresStorage::Connection {
  PGconn* conn = nullptr;

  explicit Connection(const std::string& dsn) {
    conn = PQconnectdb(dsn.c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
      std::string why = PQerrorMessage(conn);
      PQfinish(conn);
      throw StorageError("cannot connect to PostgreSQL: " + why);
    }
  }
  ~Connection() { PQfinish(conn); }

  bool broken() const { return PQstatus(conn) != CONNECTION_OK; }

  void prepare() {
    for (const auto& [name, sql] : kStatements) {
      Result r(PQprepare(conn, name, sql, 0, nullptr), PQclear);
      if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) throw StorageError(std::string("prepare ") + name + ": " + PQerrorMessage(conn));
    }
  }

  Result exec(const char* sql) {
    Result r(PQexec(conn, sql), PQclear);
    const auto status = PQresultStatus(r.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) throw StorageError(std::string(PQerrorMessage(conn)));
    return r;
  }

  Result run(const char* name, const Params& params = {}) {
    const auto p = params.pointers();
    Result r(PQexecPrepared(conn, name, params.size(), p.data(), nullptr, nullptr, 0), PQclear);
    const auto status = PQresultStatus(r.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
      throw StorageError(std::string(name) + ": " + PQerrorMessage(conn));
    return r;
  }
};

namespace {

std::int64_t integer(const Result& r, int row, int col) { return std::stoll(PQgetvalue(r.get(), row, col)); }
std::string text(const Result& r, int row, int col) {
  return std::string(PQgetvalue(r.get(), row, col), static_cast<std::size_t>(PQgetlength(r.get(), row, col)));
}
bool isNull(const Result& r, int row, int col) { return PQgetisnull(r.get(), row, col) != 0; }
bool boolean(const Result& r, int row, int col) { return PQgetvalue(r.get(), row, col)[0] == 't'; }

// A bytea column as text comes in hex form: a backslash, "x" and two digits a byte.
std::string bytesFromHex(std::string_view text) {
  auto digit = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  std::string out;
  for (std::size_t i = 2; i + 1 < text.size(); i += 2)
    out += static_cast<char>(digit(text[i]) * 16 + digit(text[i + 1]));
  return out;
}

}  // namespace

struct PostgresStorage::Impl {
  std::vector<std::unique_ptr<Connection>> writers;  // one a lane
  const char* syncSql = "";
  std::mutex poolMutex;
  std::vector<std::unique_ptr<Connection>> idle;
};

class PostgresStorage::Lease {
 public:
  Lease(Impl& impl, std::unique_ptr<Connection> c) : impl_(impl), c_(std::move(c)) {}
  Lease(Lease&&) = default;
  ~Lease() {
    if (!c_ || c_->broken()) return;  // a broken connection is dropped; the next caller opens a fresh one
    std::lock_guard lock(impl_.poolMutex);
    impl_.idle.push_back(std::move(c_));
  }
  Connection& operator*() const { return *c_; }

 private:
  Impl& impl_;
  std::unique_ptr<Connection> c_;
};

PostgresStorage::Lease PostgresStorage::reader() {
  {
    std::lock_guard lock(impl_->poolMutex);
    if (!impl_->idle.empty()) {
      auto c = std::move(impl_->idle.back());
      impl_->idle.pop_back();
      return Lease(*impl_, std::move(c));
    }
  }
  auto c = std::make_unique<Connection>(dsn_);
  c->prepare();
  return Lease(*impl_, std::move(c));
}

PostgresStorage::PostgresStorage(std::string dsn, Sync sync, std::size_t writers)
    : dsn_(std::move(dsn)), impl_(std::make_unique<Impl>()) {
  if (writers < 1 || writers > kMaxWriters)
    throw StorageError("writers must be 1 to " + std::to_string(kMaxWriters) + ", not " + std::to_string(writers));
  impl_->writers.push_back(std::make_unique<Connection>(dsn_));
  Connection& w = *impl_->writers[0];
  w.exec("SET client_min_messages = warning");
  impl_->syncSql = sync == Sync::Full ? "SET synchronous_commit = on" : "SET synchronous_commit = off";
  w.exec(impl_->syncSql);
  w.exec(kSchemaLock);
  try {
    w.exec(kSchema);
    Result r = w.exec("SELECT value FROM mopo_meta WHERE key = 'schema'");
    if (PQntuples(r.get()) == 1 && integer(r, 0, 0) > kSchemaVersion)
      throw StorageError("the database was written by a newer server (schema " + text(r, 0, 0) + ")");
    w.exec(kToSchema2);
    w.exec(kToSchema3);
  } catch (...) {
    w.exec(kSchemaUnlock);
    throw;
  }
  w.exec(kSchemaUnlock);
  w.prepare();
  // No writer waits for another's commit, so with Sync::Full too their flushes overlap (PostgreSQL
  // flushes the commits waiting together at once).
  const std::size_t lanes = writers;
  while (impl_->writers.size() < lanes) {
    auto c = std::make_unique<Connection>(dsn_);
    c->exec("SET client_min_messages = warning");
    c->exec(impl_->syncSql);
    c->prepare();
    impl_->writers.push_back(std::move(c));
  }
  startWriters(lanes);
}

PostgresStorage::~PostgresStorage() { stopWriter(); }

namespace {

struct BatchPlan {
  // Sessions to insert, gathered from every login.
  ArrayText ticket, player, title, expires;
  bool anySession = false;
  // Score writes, one per (title, statistic, version, player), with the op that sent it.
  using Key = std::tuple<std::string, std::string, std::int64_t, std::int64_t>;
  struct Score {
    std::int32_t value;
    StatsOp* op;
    const std::optional<std::string>* replay;
    const std::optional<std::string>* runHash;
  };
  std::map<Key, Score> scores;
  // Of two writes to one row in a batch the higher value goes in, and of equal ones a checked one.
  void addScore(StatsOp* s, const StatWrite& w) {
    auto [it, fresh] =
        scores.try_emplace({s->title, w.statistic, w.version, s->player}, Score{w.value, s, &w.replay, &w.runHash});
    const Score& old = it->second;
    if (!fresh && (w.value > old.value || (w.value == old.value && w.replay && !*old.replay)))
      it->second = {w.value, s, &w.replay, &w.runHash};
  }
  std::vector<NameOp*> names;
};

// The batch's scores as the parameters of "upsert_scores".
Params scoreParams(const BatchPlan& plan) {
  ArrayText t, st, v, pl, val, rp, rh;
  for (const auto& [key, w] : plan.scores) {
    t.add(std::get<0>(key)), st.add(std::get<1>(key)), v.add(std::get<2>(key)), pl.add(std::get<3>(key));
    val.add(static_cast<std::int64_t>(w.value)), rp.addBytes(w.replay), rh.addText(w.runHash);
  }
  Params p;
  p.add(t.done()).add(st.done()).add(v.done()).add(pl.done()).add(val.done()).add(rp.done()).add(rh.done());
  return p;
}

// Logins of known players and score writes need no answer from the database before the commit.
bool needsNoAnswers(const std::vector<WriteOp*>& batch) {
  for (WriteOp* op : batch) {
    if (auto* l = std::get_if<LoginOp>(op); l && l->knownPlayer) continue;
    if (std::holds_alternative<StatsOp>(*op)) continue;
    return false;
  }
  return true;
}

// Hands each stored score to the op whose write it was.
void deliver(BatchPlan& plan, const Result& r) {
  for (int i = 0; i < PQntuples(r.get()); ++i) {
    ScoreChange change{text(r, i, 0), text(r, i, 1), integer(r, i, 2), integer(r, i, 3),
                       static_cast<std::int32_t>(integer(r, i, 4)), integer(r, i, 5), boolean(r, i, 6)};
    auto it = plan.scores.find({change.title, change.statistic, change.version, change.player});
    if (it != plan.scores.end()) it->second.op->applied.push_back(std::move(change));
  }
}

}  // namespace

// The common batch in one round trip: BEGIN, the tickets, the scores and COMMIT sent together in
// libpq's pipeline mode.
void PostgresStorage::commitPipelined(Connection& writer, const std::vector<WriteOp*>& batch) {
  PGconn* conn = writer.conn;
  BatchPlan plan;
  for (WriteOp* op : batch) {
    if (auto* l = std::get_if<LoginOp>(op)) {
      l->player = l->knownPlayer;
      plan.ticket.add(l->ticketHash), plan.player.add(*l->player), plan.title.add(l->title);
      plan.expires.add(l->expiresAt);
      plan.anySession = true;
    } else if (auto* s = std::get_if<StatsOp>(op)) {
      for (const StatWrite& w : s->writes) plan.addScore(s, w);
    }
  }
  Params sessions, scores;
  if (plan.anySession)
    sessions.add(plan.ticket.done()).add(plan.player.done()).add(plan.title.done()).add(plan.expires.done());
  if (!plan.scores.empty()) scores = scoreParams(plan);
  if (PQenterPipelineMode(conn) != 1) throw StorageError(std::string("pipeline: ") + PQerrorMessage(conn));
  auto sendPrepared = [&](const char* name, const Params& p) {
    const auto ptrs = p.pointers();
    return PQsendQueryPrepared(conn, name, p.size(), ptrs.data(), nullptr, nullptr, 0) == 1;
  };
  auto sendText = [&](const char* sql) { return PQsendQueryParams(conn, sql, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1; };
  int sent = 0, scoresAt = -1;
  bool ok = sendText("BEGIN");
  ++sent;
  if (ok && plan.anySession) ok = sendPrepared("insert_sessions", sessions), ++sent;
  if (ok && !plan.scores.empty()) ok = sendPrepared("take_xid", {}), ++sent;
  if (ok && !plan.scores.empty()) ok = sendPrepared("upsert_scores", scores), scoresAt = sent++;
  if (ok) ok = sendText("COMMIT"), ++sent;
  ok = PQpipelineSync(conn) == 1 && ok;
  std::string error = ok ? "" : PQerrorMessage(conn);
  Result scoreRows(nullptr, PQclear);
  for (int i = 0; i < sent; ++i) {
    Result r(PQgetResult(conn), PQclear);
    const auto status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && error.empty())
      error = r ? PQresultErrorMessage(r.get()) : "no result";
    if (i == scoresAt) scoreRows = std::move(r);
    while (PGresult* rest = PQgetResult(conn)) PQclear(rest);  // the end of this query's results
  }
  while (PGresult* r = PQgetResult(conn)) {  // up to the sync point
    const bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
    PQclear(r);
    if (sync) break;
  }
  PQexitPipelineMode(conn);
  if (!error.empty()) {
    if (PQtransactionStatus(conn) != PQTRANS_IDLE) writer.exec("ROLLBACK");
    throw StorageError("pipelined commit: " + error);
  }
  if (scoreRows) deliver(plan, scoreRows);
}

void PostgresStorage::commitBatch(const std::vector<WriteOp*>& batch, std::size_t lane) {
  Connection& c = *impl_->writers[lane];
  if (c.broken()) {
    PQreset(c.conn);
    c.exec(impl_->syncSql);
    c.prepare();
  }
  if (needsNoAnswers(batch)) {
    commitPipelined(c, batch);
    return;
  }
  c.exec("BEGIN");
  try {
    BatchPlan plan;
    for (WriteOp* op : batch) {
      if (auto* l = std::get_if<LoginOp>(op)) {
        l->player = l->knownPlayer;
        if (!l->player) {
          Result r = c.run("find_account", Params().add(l->title).add(l->idHash));
          if (PQntuples(r.get()) == 1) l->player = integer(r, 0, 0);
        }
        if (!l->player && l->create) {
          Result r = c.run("insert_account", Params().add(l->title).add(l->idHash).add(l->now));
          l->player = integer(r, 0, 0);
          l->created = text(r, 0, 1) == "t";
        }
        if (l->player) {
          plan.ticket.add(l->ticketHash), plan.player.add(*l->player), plan.title.add(l->title);
          plan.expires.add(l->expiresAt);
          plan.anySession = true;
        }
      } else if (auto* s = std::get_if<StatsOp>(op)) {
        for (const StatWrite& w : s->writes) plan.addScore(s, w);
      } else if (auto* n = std::get_if<NameOp>(op)) {
        plan.names.push_back(n);
      } else if (auto* u = std::get_if<UserDataOp>(op)) {
        Result keys = c.run("user_keys", Params().add(u->player));
        std::set<std::string> all;
        for (int i = 0; i < PQntuples(keys.get()); ++i) all.insert(text(keys, i, 0));
        for (const auto& [k, v] : u->data) all.insert(k);
        if (all.size() > u->maxKeys) {
          u->tooManyKeys = true;
          continue;
        }
        for (const auto& [k, v] : u->data) c.run("upsert_user_data", Params().add(u->player).add(k).add(v));
      } else if (auto* p = std::get_if<PurgeOp>(op)) {
        c.run("purge_sessions", Params().add(p->now));
      }
    }
    if (plan.anySession)
      c.run("insert_sessions", Params()
                                   .add(plan.ticket.done())
                                   .add(plan.player.done())
                                   .add(plan.title.done())
                                   .add(plan.expires.done()));
    if (!plan.names.empty() || !plan.scores.empty()) c.run("take_xid");
    for (NameOp* n : plan.names) {
      Result r = c.run("set_name", Params().add(n->name).add(n->player));
      if (PQntuples(r.get()) == 1) n->seq = integer(r, 0, 0);
    }
    if (!plan.scores.empty()) deliver(plan, c.run("upsert_scores", scoreParams(plan)));
    c.exec("COMMIT");
  } catch (...) {
    try {
      if (!c.broken()) c.exec("ROLLBACK");
    } catch (...) {
    }
    throw;
  }
}

std::optional<std::int64_t> PostgresStorage::findAccount(const std::string& title, const std::string& idHash) {
  auto c = reader();
  Result r = (*c).run("find_account", Params().add(title).add(idHash));
  if (PQntuples(r.get()) != 1) return std::nullopt;
  return integer(r, 0, 0);
}

std::optional<SessionInfo> PostgresStorage::findSession(const std::string& ticketHash) {
  auto c = reader();
  Result r = (*c).run("find_session", Params().add(ticketHash));
  if (PQntuples(r.get()) != 1) return std::nullopt;
  return SessionInfo{integer(r, 0, 0), text(r, 0, 1), integer(r, 0, 2)};
}

std::map<std::string, std::string> PostgresStorage::userData(std::int64_t player) {
  auto c = reader();
  Result r = (*c).run("user_data", Params().add(player));
  std::map<std::string, std::string> out;
  for (int i = 0; i < PQntuples(r.get()); ++i) out.emplace(text(r, i, 0), text(r, i, 1));
  return out;
}

std::optional<std::string> PostgresStorage::replayOf(const std::string& title, const std::string& statistic,
                                                    std::int64_t version, std::int64_t player) {
  auto c = reader();
  Result r = (*c).run("find_replay", Params().add(title).add(statistic).add(version).add(player));
  if (PQntuples(r.get()) != 1) return std::nullopt;
  return bytesFromHex(std::string_view(PQgetvalue(r.get(), 0, 0), static_cast<std::size_t>(PQgetlength(r.get(), 0, 0))));
}

std::optional<std::int64_t> PostgresStorage::runOwner(const std::string& title, const std::string& statistic,
                                                     const std::string& runHash, std::int64_t player) {
  auto c = reader();
  Result r = (*c).run("run_owner", Params().add(title).add(statistic).add(runHash).add(player));
  if (PQntuples(r.get()) != 1) return std::nullopt;
  return integer(r, 0, 0);
}

void PostgresStorage::scanBoard(const std::string& title, const std::string& statistic, std::int64_t version,
                                const std::function<void(const ScoreChange&)>& row) {
  auto c = reader();
  Result r = (*c).run("scan_board", Params().add(title).add(statistic).add(version));
  ScoreChange s{title, statistic, version, 0, 0, 0};
  for (int i = 0; i < PQntuples(r.get()); ++i) {
    s.player = integer(r, i, 0);
    s.value = static_cast<std::int32_t>(integer(r, i, 1));
    s.seq = integer(r, i, 2);
    s.checked = boolean(r, i, 3);
    row(s);
  }
}

std::vector<Storage::BoardId> PostgresStorage::boards() {
  auto c = reader();
  Result r = (*c).run("boards");
  std::vector<BoardId> out;
  for (int i = 0; i < PQntuples(r.get()); ++i) out.push_back({text(r, i, 0), text(r, i, 1), integer(r, i, 2)});
  return out;
}

void PostgresStorage::scanNames(const std::function<void(const NameChange&)>& row) {
  auto c = reader();
  Result r = (*c).run("scan_names");
  for (int i = 0; i < PQntuples(r.get()); ++i) row({integer(r, i, 0), text(r, i, 1), integer(r, i, 2)});
}

// Sequence numbers come from a sequence, so writers never wait for each other, but they commit in
// any order: a transaction holding 7 may become visible after one holding 8 was read. A reader
// therefore reads only up to a horizon below which nothing can still appear:
//  1. L = the last number handed out. Every writer takes its transaction id before its first number
//     ("take_xid"), so each transaction holding a number <= L had its id before L was read.
//  2. X = a fresh transaction id. Ids grow in the order they are handed out, so all those
//     transactions have ids below X.
//  3. Wait until the oldest transaction still running has an id >= X (the snapshot's xmin): then
//     every transaction with a number <= L has committed or rolled back, and a snapshot taken now
//     sees all of their rows. Numbers above L may still be in flight; they are read next time.
// A transaction left open in the database for long holds every reader back; after kHorizonWaitMs
// the read fails rather than return too early.
std::int64_t PostgresStorage::horizon(Connection& c) {
  constexpr int kHorizonWaitMs = 5000;
  const std::int64_t last = integer(c.run("seq_taken"), 0, 0);
  const std::string fresh = text(c.run("take_xid"), 0, 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHorizonWaitMs);
  auto delay = std::chrono::microseconds(100);
  while (!boolean(c.run("xids_done", Params().add(fresh)), 0, 0)) {
    if (std::chrono::steady_clock::now() > deadline)
      throw StorageError("a database transaction has been open for over " + std::to_string(kHorizonWaitMs / 1000) +
                         " s: changes after sequence number " + std::to_string(last) + " wait for it");
    std::this_thread::sleep_for(delay);
    delay = std::min(delay * 2, std::chrono::microseconds(20000));
  }
  return last;
}

std::int64_t PostgresStorage::lastSeq() {
  auto c = reader();
  return horizon(*c);
}

void PostgresStorage::changesAfter(std::int64_t seq, std::size_t limit, std::vector<ScoreChange>& scores,
                                   std::vector<NameChange>& names) {
  auto c = reader();
  const std::int64_t upTo = horizon(*c);
  if (upTo <= seq) return;
  const auto n = static_cast<std::int64_t>(limit);
  Result s = (*c).run("scores_after", Params().add(seq).add(n).add(upTo));
  for (int i = 0; i < PQntuples(s.get()); ++i)
    scores.push_back({text(s, i, 0), text(s, i, 1), integer(s, i, 2), integer(s, i, 3),
                      static_cast<std::int32_t>(integer(s, i, 4)), integer(s, i, 5), boolean(s, i, 6)});
  Result m = (*c).run("names_after", Params().add(seq).add(n).add(upTo));
  for (int i = 0; i < PQntuples(m.get()); ++i) {
    NameChange change{integer(m, i, 0), std::nullopt, integer(m, i, 2)};
    if (!isNull(m, i, 1)) change.name = text(m, i, 1);
    names.push_back(std::move(change));
  }
}

}  // namespace mopo::backend
