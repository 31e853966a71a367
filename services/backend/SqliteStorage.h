#pragma once
// The embedded storage engine: one SQLite file in WAL mode. Every reading worker gets a connection of
// its own; the writer thread has one more and commits each group (synchronous=NORMAL or FULL, by the
// Sync chosen). Prepared statements only.
#include <memory>
#include <string>

#include "services/backend/Storage.h"

namespace mopo::backend {

class SqliteStorage final : public Storage {
 public:
  // Opens or creates the file; throws StorageError when it cannot, or when its schema is newer.
  explicit SqliteStorage(const std::string& path, Sync sync = Sync::Normal);
  ~SqliteStorage() override;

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
  bool shared() const override { return false; }

  struct Connection;

 protected:
  void commitBatch(const std::vector<WriteOp*>& batch, std::size_t lane) override;

 private:
  class Lease;
  Lease reader();

  std::string path_;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace mopo::backend
