#pragma once
// The replays of the runs that set the player's records, kept beside the profile so a record goes up
// with the run that set it: one file a board, "records/<statistic>=<value>.mrp", replaced when a run
// sets that board's record again. Ghosts of other riders taken from the boards are kept apart, in
// "ghosts/track<maa>.mrp", so they are never sent as the player's own runs.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/online/RecordReplays.h"
#include "game/ride/Replay.h"

namespace mopo {

class RecordTapes final : public RecordReplays {
 public:
  // `folder` holds the two folders; they are made when first written.
  explicit RecordTapes(std::string folder) : folder_(std::move(folder)) {}

  // The board records the run of `replay` set: (statistic, the value it reached there).
  using SetRecords = std::vector<std::pair<std::string, std::int32_t>>;
  void keepRun(const Replay& replay, const SetRecords& records);

  std::optional<std::string> replayFor(std::string_view statistic, std::int32_t value) override;
  std::optional<int> keepGhost(std::string_view replay, std::string_view rider) override;

  // Where a board's ghost of track `maa` is kept.
  std::string ghostPath(int maa) const;
  // The board's ghost kept for track `maa`, when there is one this game can race.
  std::optional<Replay> boardGhost(int maa) const;

 private:
  std::string recordsFolder() const { return folder_ + "/records"; }
  std::string folder_;
};

}  // namespace mopo
