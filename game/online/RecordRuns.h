#pragma once
// Which run can set which board's record, and the value it reaches there: the one rule shared by the
// game, when it picks the replay to send with a record, and by the back-end's check of that record.
#include <cstdint>
#include <optional>
#include <string_view>

namespace mopo {

// What a finished run scored, as the boards read it. Records count from zero: the run's own best.
struct RunReach {
  int track = 0;
  int bike = 0;
  float bestWheelie = 0;  // the longest single wheelie of the run
  float modeRecord = 0;   // the daily wheelie, or the chase's or the delivery's wheelie total
};

// The board value the run reaches on `statistic` ("0" to "14", "dailywheelie", "chase", "packet"),
// rounded as records go up; none when the run cannot set that board (another bike or track, or a
// statistic the game never writes).
std::optional<std::int32_t> reachOn(std::string_view statistic, const RunReach& run);
// True for the statistics the game writes: "0" to "14", "dailywheelie", "chase" and "packet".
bool isRecordStatistic(std::string_view statistic);

}  // namespace mopo
