#include "engine/platform/DeviceClock.h"

#include <gtest/gtest.h>

#include <chrono>

namespace mopo {
namespace {

// The system clock's reading is one consistent local date: its weekday is that date's weekday.
TEST(DeviceClock, SystemReadingIsAConsistentDate) {
  const ClockReading r = SystemClock::instance().now();
  using namespace std::chrono;
  const year_month_day date{year{r.year}, month{static_cast<unsigned>(r.month)},
                            day{static_cast<unsigned>(r.day)}};
  ASSERT_TRUE(date.ok()) << r.year << "-" << r.month << "-" << r.day;
  EXPECT_EQ(static_cast<int>(weekday{sys_days{date}}.c_encoding()), static_cast<int>(r.weekday));
  EXPECT_GE(r.hour, 0);
  EXPECT_LT(r.hour, 24);
  EXPECT_LT(r.minute, 60);
}

TEST(DeviceClock, WeekdayNamesInEnglish) {
  const char* names[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  for (int d = 0; d < 7; ++d) EXPECT_EQ(weekdayName(static_cast<Weekday>(d)), names[d]);
}

}  // namespace
}  // namespace mopo
