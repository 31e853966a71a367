/*
 * Reads the machine's local time into a ClockReading and names weekdays.
 */
#include "engine/platform/DeviceClock.h"

#include <ctime>

namespace mopo {

std::string_view weekdayName(Weekday day) {
  static constexpr std::string_view names[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                               "Thursday", "Friday", "Saturday"};
  const int i = static_cast<int>(day);
  // A value cast from outside 0 to 6 gives an empty view.
  return i >= 0 && i < 7 ? names[i] : std::string_view();
}

ClockReading SystemClock::now() const {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  ClockReading r;
  // The C library counts years from 1900 and months from 0, so 124 and 0 mean January 2024. Its
  // weekdays start at Sunday = 0, as the enum does.
  r.year = local.tm_year + 1900;
  r.month = local.tm_mon + 1;
  r.day = local.tm_mday;
  r.weekday = static_cast<Weekday>(local.tm_wday);
  r.hour = local.tm_hour;
  r.minute = local.tm_min;
  r.second = local.tm_sec;
  return r;
}

const SystemClock& SystemClock::instance() {
  static const SystemClock clock;
  return clock;
}

}  // namespace mopo
