#pragma once
// When a board starts afresh. "dailywheelie" restarts at 00:00 UTC each day, "packet" each Monday
// 00:00 UTC, "chase" on the 1st of each month 00:00 UTC; every other statistic never does. A fresh
// start is a new board version: the number of whole periods since 1970, so every server process that
// shares a database agrees on it without talking to the others. Boards that never restart are version 0.
#include <cstdint>
#include <optional>
#include <string_view>

namespace mopo::backend {

enum class Period { Never, Daily, Weekly, Monthly };

Period periodOf(std::string_view statistic);

// The board version in force at `seconds` (since 1970, UTC).
std::int64_t versionAt(Period period, std::int64_t seconds);
// When that version ends and the next one starts; none for boards that never restart.
std::optional<std::int64_t> versionEnd(Period period, std::int64_t version);

}  // namespace mopo::backend
