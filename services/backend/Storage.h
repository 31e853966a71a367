#pragma once
// Where the back-end keeps its accounts, tickets, statistics, display names and user data. One
// interface, two engines (SqliteStorage, PostgresStorage) that pass the same tests.
//
// Writes are operations handed to write(): it returns once the operation is committed durably. A
// writer thread gathers the operations that arrive while the previous commit is in progress into one
// transaction (group commit), so many concurrent writers share each flush to disk. An engine may run
// several writers (lanes), each committing its own groups; one player's writes always take the same
// lane, so they are committed in the order they were sent.
//
// Every stored score and display-name change carries a sequence number that grows in commit order
// across all processes sharing the database: boards order ties by it (who reached the value first) and
// a process follows the others' writes by reading the changes after the last number it has seen.
#include <semaphore.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace mopo::backend {

// How far an answered write is safe. Normal: the commit has reached the operating system (SQLite's
// write-ahead log) or the database server, so it survives a crash or kill -9 of mopo-server. Full:
// every group commit is also flushed to disk (SQLite) or waits for PostgreSQL's own flush, so it
// survives a crash of the machine too, at the disk's flush rate.
enum class Sync { Normal, Full };

struct StorageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct SessionInfo {
  std::int64_t player = 0;
  std::string title;
  std::int64_t expiresAt = 0;  // seconds since 1970
};

struct ScoreChange {
  std::string title;
  std::string statistic;
  std::int64_t version = 0;
  std::int64_t player = 0;
  std::int32_t value = 0;
  std::int64_t seq = 0;
  bool checked = false;  // stored with the replay that set it
};

struct NameChange {
  std::int64_t player = 0;
  std::optional<std::string> name;
  std::int64_t seq = 0;
};

// ---- Write operations: inputs first, then what the commit fills in --------------------------------

// Finds (or, when asked, creates) the account of a hashed custom identifier and stores a ticket hash.
struct LoginOp {
  std::string title;
  std::string idHash;
  bool create = false;
  std::optional<std::int64_t> knownPlayer;  // the account, when the caller already knows it
  std::string ticketHash;
  std::int64_t now = 0;
  std::int64_t expiresAt = 0;
  std::optional<std::int64_t> player;  // out: none when there is no account and none was made
  bool created = false;                // out
};

struct StatWrite {
  std::string statistic;
  std::int64_t version = 0;
  std::int32_t value = 0;
  std::optional<std::string> replay;  // the checked replay that set the value; none when unchecked
  std::optional<std::string> runHash; // what identifies the run ridden (a hash), with a replay
};

// Keeps, per statistic and version, the highest value ever sent; ties keep the earlier one. A value
// with a replay also replaces a higher one stored without (from before records were checked), so a
// board of checked records never keeps an unchecked one in its place.
struct StatsOp {
  std::int64_t player = 0;
  std::string title;
  std::vector<StatWrite> writes;
  std::vector<ScoreChange> applied;  // out: the values that became the player's new best
};

struct NameOp {
  std::int64_t player = 0;
  std::optional<std::string> name;  // none clears it
  std::int64_t seq = 0;             // out
};

// Merges entries into the player's record; refused whole when the record would pass maxKeys.
struct UserDataOp {
  std::int64_t player = 0;
  std::map<std::string, std::string> data;
  std::size_t maxKeys = 100;
  bool tooManyKeys = false;  // out
};

// Forgets tickets that ran out before `now`.
struct PurgeOp {
  std::int64_t now = 0;
};

using WriteOp = std::variant<LoginOp, StatsOp, NameOp, UserDataOp, PurgeOp>;

class Storage {
 public:
  virtual ~Storage();

  // Durable when it returns; throws StorageError when the commit failed (then nothing of it is stored).
  void write(WriteOp& op);

  virtual std::optional<std::int64_t> findAccount(const std::string& title, const std::string& idHash) = 0;
  virtual std::optional<SessionInfo> findSession(const std::string& ticketHash) = 0;
  virtual std::map<std::string, std::string> userData(std::int64_t player) = 0;
  // The replay stored with a player's value of one board version; none when the value has none.
  virtual std::optional<std::string> replayOf(const std::string& title, const std::string& statistic,
                                              std::int64_t version, std::int64_t player) = 0;
  // A player other than `player` with a value of `statistic` (any version) set by the run `runHash`.
  virtual std::optional<std::int64_t> runOwner(const std::string& title, const std::string& statistic,
                                               const std::string& runHash, std::int64_t player) = 0;

  // Loading the in-memory boards and names: every score of one board version, the boards that exist
  // (title, statistic, newest version), every display name.
  virtual void scanBoard(const std::string& title, const std::string& statistic, std::int64_t version,
                         const std::function<void(const ScoreChange&)>& row) = 0;
  struct BoardId {
    std::string title, statistic;
    std::int64_t newestVersion = 0;
  };
  virtual std::vector<BoardId> boards() = 0;
  virtual void scanNames(const std::function<void(const NameChange&)>& row) = 0;

  // Following other processes' writes: the highest sequence number committed so far, and every score
  // and name change after `seq` (at most `limit` of each), in sequence order.
  virtual std::int64_t lastSeq() = 0;
  virtual void changesAfter(std::int64_t seq, std::size_t limit, std::vector<ScoreChange>& scores,
                            std::vector<NameChange>& names) = 0;
  // True when other processes may write to the same database.
  virtual bool shared() const = 0;

  // Stops the writer threads; engines call it first in their destructors.
  void stopWriter();

  // The lane an operation is committed on, of `lanes`: by player, or by account for a login that
  // does not know its player yet; housekeeping takes the first.
  static std::size_t laneOf(const WriteOp& op, std::size_t lanes);

 protected:
  // Engines start their writers once their connections are ready: one thread a lane.
  void startWriters(std::size_t lanes);
  // Runs the operations in one transaction on the lane's connection and commits durably, or throws
  // and stores none of them. Lanes commit at the same time, each on its own thread.
  virtual void commitBatch(const std::vector<WriteOp*>& batch, std::size_t lane) = 0;

 private:
  // Each waiting request has its own wake-up, so a commit wakes only the requests it answered. A
  // semaphore, not a condition variable: the writer posts it without taking any lock (the waiters
  // woken would only queue on that lock), and POSIX lets the waiter destroy it as soon as its wait
  // returns.
  struct Pending {
    explicit Pending(WriteOp* o) : op(o) { sem_init(&finished, 0, 0); }
    ~Pending() { sem_destroy(&finished); }
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;
    WriteOp* op;
    std::exception_ptr error;
    sem_t finished;
  };
  struct Lane {
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<Pending*> queue;
    bool stopping = false;
    std::thread thread;
  };
  void runWriter(std::size_t lane);
  void commitOrSplit(std::vector<Pending*>& batch, std::size_t lane);

  std::mutex lanesMutex_;  // guards starting and stopping; the lanes do not change in between
  bool stopped_ = false;
  std::vector<std::unique_ptr<Lane>> lanes_;
};

}  // namespace mopo::backend
