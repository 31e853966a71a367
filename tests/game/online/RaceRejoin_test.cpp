#include "game/online/RaceRejoin.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/platform/DeviceClock.h"
#include "game/profile/ProfileKeys.h"
#include "game/profile/ProfileStore.h"

namespace mopo::online {
namespace {

const std::string kToken = "00112233445566778899aabbccddeeff";

// A seat is taken up only from the same service and within the keep time since it was last renewed;
// anything else is cleared, so a later start does not try it again.
TEST(RaceRejoin, OnlyAFreshSeatOfThisServiceIsTakenUpAndAnyOtherIsCleared) {
  struct Case {
    const char* what;
    std::string token;
    std::string time;
    std::string service;
    std::int64_t now;
    bool fresh;
  };
  const Case cases[] = {
      {"the same second", kToken, "1000", "127.0.0.1:7777", 1000, true},
      {"at the keep time", kToken, "1000", "127.0.0.1:7777", 1010, true},
      {"a second late", kToken, "1000", "127.0.0.1:7777", 1011, false},
      {"another service", kToken, "1000", "127.0.0.1:7778", 1001, false},
      {"the clock went back", kToken, "1000", "127.0.0.1:7777", 999, false},
      {"a short token", kToken.substr(2), "1000", "127.0.0.1:7777", 1001, false},
      {"a token not in hex", "zz" + kToken.substr(2), "1000", "127.0.0.1:7777", 1001, false},
      {"no time", kToken, "", "127.0.0.1:7777", 1001, false},
      {"a time with a tail", kToken, "1000s", "127.0.0.1:7777", 1001, false},
  };
  for (const Case& c : cases) {
    auto profile = ProfileStore::openInMemory();
    profile->setString(keys::racetoken, c.token);
    profile->setString(keys::racetime, c.time);
    profile->setString(keys::raceservice, c.service);
    profile->setString(keys::raceroom, "x2t-Fast");
    const auto seat = freshRaceSeat(*profile, "127.0.0.1:7777", c.now);
    EXPECT_EQ(seat.has_value(), c.fresh) << c.what;
    EXPECT_EQ(profile->hasKey(keys::racetoken), c.fresh) << c.what;
    EXPECT_EQ(profile->hasKey(keys::raceroom), c.fresh) << c.what;
    if (!seat) continue;
    EXPECT_EQ(seat->room, "x2t-Fast");
    EXPECT_EQ(seat->token[0], 0x00);
    EXPECT_EQ(seat->token[5], 0x55);
    EXPECT_EQ(seat->token[15], 0xff);
  }
  auto none = ProfileStore::openInMemory();
  EXPECT_FALSE(freshRaceSeat(*none, "127.0.0.1:7777", 5).has_value());
}

// The device clock's reading counts on across midnight, a month's end and a leap day.
TEST(RaceRejoin, DeviceSecondsCountOnAcrossDaysMonthsAndYears) {
  auto at = [](int y, int mo, int d, int h, int mi, int s) {
    ClockReading r;
    r.year = y, r.month = mo, r.day = d, r.hour = h, r.minute = mi, r.second = s;
    return deviceSeconds(r);
  };
  EXPECT_EQ(at(1970, 1, 1, 0, 0, 0), 0);
  EXPECT_EQ(at(2026, 12, 27, 0, 0, 5) - at(2026, 12, 26, 23, 59, 58), 7);
  EXPECT_EQ(at(2024, 3, 1, 0, 0, 0) - at(2024, 2, 28, 23, 59, 59), 86401);  // 29 February between
  EXPECT_EQ(at(2027, 1, 1, 0, 0, 1) - at(2026, 12, 31, 23, 59, 59), 2);
}

}  // namespace
}  // namespace mopo::online
