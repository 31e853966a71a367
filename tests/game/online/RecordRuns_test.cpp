// Which board a run can set and what it reaches there: the rule the game picks replays by and the
// back-end checks records with.
#include "game/online/RecordRuns.h"

#include <gtest/gtest.h>

#include <optional>

#include "game/Numbering.h"

namespace mopo {
namespace {

TEST(RecordRuns, ARunReachesTheBoardsOfItsBikeAndModeOnly) {
  const RunReach track12bike3{12, 3, 40.5f, 0};
  const RunReach chase{kChaseTrack, 0, 12.f, 301.5f};
  const RunReach daily{kDailyTrack, 5, 9.f, 88.4f};
  const RunReach delivery{kDeliveryTrack, 13, 7.5f, 250.f};
  struct Case {
    const char* statistic;
    RunReach run;
    std::optional<std::int32_t> reached;
  } cases[] = {
      {"0", track12bike3, 40},  // halves to even, as records go up
      {"4", track12bike3, 40},  // bike 3's board is "4"
      {"3", track12bike3, std::nullopt},
      {"04", track12bike3, std::nullopt},
      {"15", RunReach{1, 14, 5, 0}, std::nullopt},  // no fifteenth bike board
      {"14", RunReach{1, 13, 5, 0}, 5},
      {"chase", chase, 302},
      {"chase", track12bike3, std::nullopt},
      {"1", chase, 12},  // a mode run's wheelies count on the bike boards too
      {"dailywheelie", daily, 88},
      {"dailywheelie", chase, std::nullopt},
      {"packet", delivery, 250},
      {"packet", daily, std::nullopt},
      {"wheelie", track12bike3, std::nullopt},
      {"", track12bike3, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(reachOn(c.statistic, c.run), c.reached) << c.statistic << " on " << c.run.track;
  for (const char* s : {"0", "1", "14", "dailywheelie", "chase", "packet"}) EXPECT_TRUE(isRecordStatistic(s)) << s;
  for (const char* s : {"15", "00", "-1", "wheelie", "Chase", ""}) EXPECT_FALSE(isRecordStatistic(s)) << s;
}

}  // namespace
}  // namespace mopo
