/*
 * Matches a board's name to the one value of a run that counts there, or to none.
 * isRecordStatistic accepts the same names as reachOn, so a new board has to be added to both.
 */
#include "game/online/RecordRuns.h"

#include <charconv>

#include "game/Numbering.h"
#include "game/online/tulosoma.h"

namespace mopo {
namespace {

constexpr int kBikeBoards = 14;

// "1" to "14" name the record on bike number - 1; anything else (including "01") is no bike board.
std::optional<int> bikeOfBoard(std::string_view statistic) {
  int n = 0;
  const char* end = statistic.data() + statistic.size();
  const auto [at, error] = std::from_chars(statistic.data(), end, n);
  // The whole text must be the number: "12x" stops before the end, and "0" fails on its leading
  // zero.
  if (error != std::errc() || at != end || statistic.starts_with('0') || n < 1 || n > kBikeBoards) return std::nullopt;
  return n - 1;
}

// What modeRecord measures depends on the track, so another track's run gives none.
std::optional<std::int32_t> modeValue(const RunReach& run, int track) {
  if (run.track != track) return std::nullopt;
  return statisticValue(run.modeRecord);
}

}  // namespace

bool isRecordStatistic(std::string_view statistic) {
  return statistic == "0" || statistic == "dailywheelie" || statistic == "chase" || statistic == "packet" ||
         bikeOfBoard(statistic).has_value();
}

std::optional<std::int32_t> reachOn(std::string_view statistic, const RunReach& run) {
  if (statistic == "0") return statisticValue(run.bestWheelie);
  if (statistic == "dailywheelie") return modeValue(run, kDailyTrack);
  if (statistic == "chase") return modeValue(run, kChaseTrack);
  if (statistic == "packet") return modeValue(run, kDeliveryTrack);
  const std::optional<int> bike = bikeOfBoard(statistic);
  // A run on bike 4 reaches "5" but not "6".
  if (!bike || *bike != run.bike) return std::nullopt;
  return statisticValue(run.bestWheelie);
}

}  // namespace mopo
