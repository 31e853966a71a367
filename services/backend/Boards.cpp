#include "services/backend/Boards.h"

#include <atomic>
#include <climits>
#include <iterator>
#include <mutex>

namespace mopo::backend {

bool Board::apply(std::int64_t player, std::int32_t value, std::int64_t seq) {
  const Key key{-static_cast<std::int64_t>(value), seq, player};
  std::unique_lock lock(mutex_);
  auto [it, fresh] = byPlayer_.try_emplace(player, key);
  if (!fresh) {
    if (!(key < it->second)) return false;  // not higher, nor the same value reached earlier
    tree_.erase(it->second);
    it->second = key;
  }
  tree_.insert(key);
  ++changes_;
  return true;
}

std::uint64_t Board::changes() const {
  std::shared_lock lock(mutex_);
  return changes_;
}

std::uint64_t Board::nextId() {
  static std::atomic<std::uint64_t> next{0};
  return ++next;
}

std::vector<RankedScore> Board::page(std::int64_t start, int count) const {
  std::vector<RankedScore> rows;
  std::shared_lock lock(mutex_);
  if (start < 0 || start >= static_cast<std::int64_t>(tree_.size())) return rows;
  auto it = tree_.find_by_order(static_cast<std::size_t>(start));
  for (std::int64_t rank = start + 1; it != tree_.end() && count-- > 0; ++it, ++rank)
    rows.push_back({rank, std::get<2>(*it), static_cast<std::int32_t>(-std::get<0>(*it))});
  return rows;
}

std::optional<RankedScore> Board::find(std::int64_t player) const {
  std::shared_lock lock(mutex_);
  auto it = byPlayer_.find(player);
  if (it == byPlayer_.end()) return std::nullopt;
  const auto rank = static_cast<std::int64_t>(tree_.order_of_key(it->second)) + 1;
  return RankedScore{rank, player, static_cast<std::int32_t>(-std::get<0>(it->second))};
}

std::int64_t Board::size() const {
  std::shared_lock lock(mutex_);
  return static_cast<std::int64_t>(tree_.size());
}

std::shared_ptr<Board> Boards::get(const std::string& title, const std::string& statistic, std::int64_t version,
                                   std::optional<std::int64_t> current) {
  const std::int64_t now = current.value_or(version);
  Id id{title, statistic, version};
  {
    std::shared_lock lock(mutex_);
    if (auto it = boards_.find(id); it != boards_.end()) return it->second;
  }
  // One loader at a time, so a board is read from storage once however many ask for it together.
  std::lock_guard load(loadMutex_);
  {
    std::shared_lock lock(mutex_);
    if (auto it = boards_.find(id); it != boards_.end()) return it->second;
  }
  auto board = std::make_shared<Board>();
  storage_.scanBoard(title, statistic, version,
                     [&](const ScoreChange& row) {
                       if (shows(row)) board->apply(row.player, row.value, row.seq);
                     });
  // A board nobody has a score on is not kept: asking for made-up statistic names must not fill memory.
  // Without a board in memory, scores are only stored, and the next load reads them.
  if (board->size() == 0) return board;
  std::unique_lock lock(mutex_);
  // Past versions other than this one leave memory; a reader still holding one keeps it alive.
  for (auto it = boards_.lower_bound(Id{title, statistic, INT64_MIN});
       it != boards_.end() && std::get<0>(it->first) == title && std::get<1>(it->first) == statistic &&
       std::get<2>(it->first) < now;) {
    it = std::get<2>(it->first) == version ? std::next(it) : boards_.erase(it);
  }
  boards_.emplace(std::move(id), board);
  return board;
}

void Boards::apply(const ScoreChange& change) {
  if (!shows(change)) return;
  const Id id{change.title, change.statistic, change.version};
  {
    std::shared_lock lock(mutex_);
    if (auto it = boards_.find(id); it != boards_.end()) {
      it->second->apply(change.player, change.value, change.seq);
      return;
    }
  }
  // A load in progress may have read storage before this change was committed: wait for it, then
  // apply to what it built. Without a load, the next one reads the change from storage.
  std::lock_guard load(loadMutex_);
  std::shared_lock lock(mutex_);
  if (auto it = boards_.find(id); it != boards_.end()) it->second->apply(change.player, change.value, change.seq);
}

}  // namespace mopo::backend
