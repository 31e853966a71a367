#pragma once
// The leaderboards in memory: one order-statistic tree per board version, so a page of rows and any
// player's own rank cost O(log n) however many players a board has. Built from storage at start and
// kept in step with every committed score (and, with a shared database, with the other processes').
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>

#include "services/backend/Storage.h"

namespace mopo::backend {

struct RankedScore {
  std::int64_t rank = 0;  // 1-based
  std::int64_t player = 0;
  std::int32_t value = 0;
};

// One version of one statistic's board. Order: value high to low, then who reached it first.
class Board {
 public:
  // Keeps the better of the player's current entry and this one; true when it changed.
  bool apply(std::int64_t player, std::int32_t value, std::int64_t seq);
  std::vector<RankedScore> page(std::int64_t start, int count) const;
  std::optional<RankedScore> find(std::int64_t player) const;
  std::int64_t size() const;
  // Grows with every change, so a reply built from the board can be reused while it stands still.
  std::uint64_t changes() const;
  // Unique for the life of the process, unlike the board's address.
  const std::uint64_t id = nextId();

 private:
  static std::uint64_t nextId();
  std::uint64_t changes_ = 0;
  using Key = std::tuple<std::int64_t, std::int64_t, std::int64_t>;  // -value, seq, player
  using Tree = __gnu_pbds::tree<Key, __gnu_pbds::null_type, std::less<Key>, __gnu_pbds::rb_tree_tag,
                                __gnu_pbds::tree_order_statistics_node_update>;
  mutable std::shared_mutex mutex_;
  Tree tree_;
  std::unordered_map<std::int64_t, Key> byPlayer_;
};

// Every board version in memory that has scores, loaded from storage the first time it is asked for.
// Memory holds at most the current version of a statistic's board and the one past version asked for
// last; loading a version drops the other past ones from memory (they stay stored).
class Boards {
 public:
  // With `checkedOnly` the boards hold only scores stored with their replay: values from before
  // records were checked stay stored but are never shown.
  explicit Boards(Storage& storage, bool checkedOnly = false) : storage_(storage), checkedOnly_(checkedOnly) {}

  // `current` is the version in force now; by default the version asked for.
  std::shared_ptr<Board> get(const std::string& title, const std::string& statistic, std::int64_t version,
                             std::optional<std::int64_t> current = std::nullopt);
  // Applies a committed change to the board in memory, if that board is loaded.
  void apply(const ScoreChange& change);

 private:
  using Id = std::tuple<std::string, std::string, std::int64_t>;
  bool shows(const ScoreChange& s) const { return s.checked || !checkedOnly_; }

  Storage& storage_;
  const bool checkedOnly_;
  std::shared_mutex mutex_;
  std::map<Id, std::shared_ptr<Board>> boards_;
  std::mutex loadMutex_;
};

}  // namespace mopo::backend
