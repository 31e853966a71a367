#pragma once
// The replays kept beside the profile, as the back-end client needs them: the replay whose run set a
// record, to send with it, and a place for a board row's replay, to ride it as a ghost. The runtime
// provides one where replays are kept (a profile on disk); without one, records go up as before.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mopo {

class RecordReplays {
 public:
  virtual ~RecordReplays() = default;
  // The bytes of a kept replay whose run reaches `value` on the board `statistic`; none when no kept
  // run does (a record from before replays were kept, say).
  virtual std::optional<std::string> replayFor(std::string_view statistic, std::int32_t value) = 0;
  // Keeps another rider's replay as the ghost of its track; the track number, or none (with the reason
  // in the debug log) when the bytes are no replay this game can race.
  virtual std::optional<int> keepGhost(std::string_view replay, std::string_view rider) = 0;
};

}  // namespace mopo
