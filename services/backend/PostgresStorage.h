#pragma once
// The shared storage engine: PostgreSQL 15 through libpq, for several mopo-server processes serving one
// database. Parameters and prepared statements only. Each writer thread of a process (one a lane, each
// on its own connection) commits its group of operations in one transaction; with Sync::Full it waits
// for PostgreSQL's flush to disk (synchronous_commit on), with Sync::Normal only for the server to have
// it (synchronous_commit off). Several writers overlap one commit's round trip and work with
// another's.
//
// Sequence numbers come from a PostgreSQL sequence, so writers of every process commit at the same
// time; readers of "everything after N" read only up to a horizon below which nothing can still
// appear (see horizon()), so a follower misses nothing.
#include <memory>
#include <string>

#include "services/backend/Storage.h"

namespace mopo::backend {

class PostgresStorage final : public Storage {
 public:
  static constexpr std::size_t kDefaultWriters = 2;
  static constexpr std::size_t kMaxWriters = 16;

  // Connects with a libpq connection string and creates the tables when missing; throws StorageError.
  // `writers` (1..kMaxWriters) connections commit at the same time.
  explicit PostgresStorage(std::string dsn, Sync sync = Sync::Normal, std::size_t writers = kDefaultWriters);
  ~PostgresStorage() override;

  std::optional<std::int64_t> findAccount(const std::string& title, const std::string& idHash) override;
  std::optional<SessionInfo> findSession(const std::string& ticketHash) override;
  std::map<std::string, std::string> userData(std::int64_t player) override;
  std::optional<std::string> replayOf(const std::string& title, const std::string& statistic, std::int64_t version,
                                      std::int64_t player) override;
  std::optional<std::int64_t> runOwner(const std::string& title, const std::string& statistic,
                                       const std::string& runHash, std::int64_t player) override;
  void scanBoard(const std::string& title, const std::string& statistic, std::int64_t version,
                 const std::function<void(const ScoreChange&)>& row) override;
  std::vector<BoardId> boards() override;
  void scanNames(const std::function<void(const NameChange&)>& row) override;
  std::int64_t lastSeq() override;
  void changesAfter(std::int64_t seq, std::size_t limit, std::vector<ScoreChange>& scores,
                    std::vector<NameChange>& names) override;
  bool shared() const override { return true; }

  struct Connection;

 protected:
  void commitBatch(const std::vector<WriteOp*>& batch, std::size_t lane) override;

 private:
  class Lease;
  Lease reader();
  void commitPipelined(Connection& writer, const std::vector<WriteOp*>& batch);
  // The highest sequence number below which every change is committed and visible to a new snapshot.
  static std::int64_t horizon(Connection& reader);

  std::string dsn_;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace mopo::backend
