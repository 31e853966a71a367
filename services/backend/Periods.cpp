/*
 * Turns a time into a board version, and a version back into the second it ends. versionAt floors
 * seconds to whole days, then counts days, Monday-based weeks or calendar months; versionEnd
 * reverses this by computing the start of version + 1. Both must count from the same origin, or a
 * version would not end exactly where the next begins.
 */
#include "services/backend/Periods.h"

namespace mopo::backend {
namespace {

constexpr std::int64_t kDay = 86400;
// 1970-01-01 was a Thursday; the first Monday was 1970-01-05, day 4.
constexpr std::int64_t kFirstMonday = 4;

// Rounds toward negative infinity where plain division truncates toward zero, so times before 1970
// fall in the earlier period: -1 over 7 gives -1, not 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Days since 1970-01-01 of the first day of a civil month (Howard Hinnant's days_from_civil).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years run from March here, so January and February count with the previous year and the leap
  // day comes last.
  y -= m <= 2;
  const std::int64_t era = floorDiv(y, 400);
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Months since January 1970 of the day `days` since 1970-01-01.
std::int64_t monthIndex(std::int64_t days) {
  const std::int64_t z = days + 719468;
  const std::int64_t era = floorDiv(z, 146097);
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
  return (y - 1970) * 12 + (m - 1);
}

std::int64_t monthStartSeconds(std::int64_t index) {
  const std::int64_t y = 1970 + floorDiv(index, 12);
  // The floored remainder stays within 0 to 11, so index -1 gives month 12 of 1969.
  const auto m = static_cast<unsigned>(index - floorDiv(index, 12) * 12 + 1);
  return daysFromCivil(y, m, 1) * kDay;
}

}  // namespace

Period periodOf(std::string_view statistic) {
  if (statistic == "dailywheelie") return Period::Daily;
  if (statistic == "packet") return Period::Weekly;
  if (statistic == "chase") return Period::Monthly;
  return Period::Never;
}

std::int64_t versionAt(Period period, std::int64_t seconds) {
  const std::int64_t days = floorDiv(seconds, kDay);
  switch (period) {
    case Period::Never: return 0;
    case Period::Daily: return days;
    case Period::Weekly: return floorDiv(days - kFirstMonday, 7);
    case Period::Monthly: return monthIndex(days);
  }
  return 0;
}

std::optional<std::int64_t> versionEnd(Period period, std::int64_t version) {
  switch (period) {
    case Period::Never: return std::nullopt;
    case Period::Daily: return (version + 1) * kDay;
    // Version 0 ends at the start of day 11, Monday 1970-01-12.
    case Period::Weekly: return ((version + 1) * 7 + kFirstMonday) * kDay;
    case Period::Monthly: return monthStartSeconds(version + 1);
  }
  return std::nullopt;
}

}  // namespace mopo::backend
