#include "game/garage/dailybonus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "tests/scenes/game/garage/DailyBonusScene.h"
#include "game/profile/ProfileKeys.h"
#include "tests/support/LoopbackHttpServer.h"

namespace mopo {
namespace {

using test::DailyBonusScene;
using test::LoopbackHttpServer;

TEST(CoinLabel, GroupsThousandsUpToEightDigits) {
  struct Case {
    int coins;
    const char* label;
    const char* atStart;
  };
  for (const Case& c :
       {Case{0, "0", "0"}, Case{-5, "-5", "0"}, Case{-12000, "-12000", "0"}, Case{7, "7", "7"},
        Case{999, "999", "999"}, Case{1000, "1 000", "1 000"}, Case{9999, "9 999", "9 999"},
        Case{12345, "12 345", "12 345"}, Case{100000, "100 000", "100 000"},
        Case{1234567, "1 234 567", "1 234 567"}, Case{99999999, "99 999 999", "99 999 999"},
        Case{100000000, "100000000", "100000000"}, Case{2147483647, "2147483647", "2147483647"}}) {
    EXPECT_EQ(coinLabel(c.coins), c.label) << c.coins;
    EXPECT_EQ(coinLabelAtStart(c.coins), c.atStart) << c.coins;
  }
}

TEST(WeekdayNumber, FirstShortNameFoundWinsAndNoneIsSunday) {
  struct Case {
    const char* text;
    int number;
  };
  for (const Case& c : {Case{"Mon,", 1}, Case{"Tue,", 2}, Case{"Wed,", 3}, Case{"Thu,", 4}, Case{"Fri,", 5},
                        Case{"Sat,", 6}, Case{"Sun,", 7}, Case{"Monday", 1}, Case{"Saturday", 6},
                        Case{"Sunday", 7}, Case{"", 7}, Case{"mon,", 7}, Case{"SatMon", 1}}) {
    EXPECT_EQ(weekdayNumber(c.text), c.number) << '"' << c.text << '"';
  }
}

// The first start on an empty store names the player, counts the start, records the day and offers
// nothing.
TEST(DailyBonus, FirstStartOnAnEmptyStore) {
  DailyBonusScene garage;
  garage.engine().time().targetFrameRate = 30;
  garage.visit();

  EXPECT_EQ(garage.engine().time().targetFrameRate, 60);
  const std::string name = garage.profile().getString(keys::myname);
  ASSERT_TRUE(name.starts_with("Gamer")) << name;
  const std::string number = name.substr(5);
  ASSERT_FALSE(number.empty());
  EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << name;
  EXPECT_LE(std::stoi(number), 999998);

  EXPECT_TRUE(garage.profile().hasKey(keys::howmanyday));
  EXPECT_EQ(garage.profile().getInt(keys::howmanyday), 0);
  EXPECT_EQ(garage.profile().getString(keys::lastday), "5");
  EXPECT_EQ(garage.profile().getInt(keys::howmanytimesplayed), 1);
  EXPECT_EQ(garage.bonus().dayis, "5");
  EXPECT_FALSE(garage.menuShown());
  EXPECT_TRUE(garage.pulsing().empty());
  for (int n = 1; n <= 8; ++n) EXPECT_FALSE(garage.enabled(n)) << n;
  EXPECT_EQ(garage.label("coins"), "0");
  EXPECT_EQ(garage.label("coins2"), "0");
  EXPECT_EQ(garage.sky(), DailyBonusScene::kOwnSky);

  // A name once given stays on later starts.
  garage.visit();
  EXPECT_EQ(garage.profile().getString(keys::myname), name);
}

// One step per calendar day on which the garage opens: missed days and a day of the month that goes
// backwards count as one new day each; a second start on the same day offers nothing.
TEST(DailyBonus, CalendarAdvancesOneButtonPerNewDay) {
  struct Visit {
    int day;
    std::vector<int> pulsing;
    int howmanyday;
  };
  // clang-format off
  const Visit visits[] = {
      {5, {}, 0},   // first start
      {5, {1}, 0},  // second start, same day: the first button all the same
      {6, {2}, 1},
      {6, {}, 1},   // same day again
      {9, {3}, 2},  // two days missed
      {2, {4}, 3},  // a new month
      {3, {5}, 4},
      {4, {6}, 5},
      {5, {7}, 6},
      {6, {8}, 7},  // the last button ...
      {7, {8}, 8},  // ... from then on
      {8, {8}, 9},
  };
  // clang-format on
  DailyBonusScene garage;
  int i = 0;
  for (const Visit& v : visits) {
    SCOPED_TRACE("visit " + std::to_string(++i) + " on day " + std::to_string(v.day));
    garage.clock.setDay(v.day, Weekday::Tuesday);
    garage.visit();
    EXPECT_EQ(garage.pulsing(), v.pulsing);
    EXPECT_EQ(garage.menuShown(), !v.pulsing.empty());
    for (int n = 1; n <= 8; ++n) {
      const bool offered = std::find(v.pulsing.begin(), v.pulsing.end(), n) != v.pulsing.end();
      EXPECT_EQ(garage.enabled(n), offered) << "daybutton" << n;
    }
    EXPECT_EQ(garage.profile().getInt(keys::howmanyday), v.howmanyday);
    EXPECT_EQ(garage.bonus().howmanyday, v.howmanyday);
    EXPECT_EQ(garage.profile().getString(keys::lastday), std::to_string(v.day));
    EXPECT_EQ(garage.profile().getInt(keys::howmanytimesplayed), i);
  }
}

// The step count stored before the start picks the button: "below 0" offers none (but the calendar still
// opens), 0 after the step is the first button, 7 and more the last.
TEST(DailyBonus, StoredStepCountPicksTheButton) {
  struct Case {
    int stored;
    std::vector<int> pulsing;
  };
  for (const Case& c :
       {Case{-5, {}}, Case{-1, {1}}, Case{0, {2}}, Case{3, {5}}, Case{5, {7}}, Case{6, {8}}, Case{40, {8}}}) {
    SCOPED_TRACE("stored " + std::to_string(c.stored));
    DailyBonusScene garage;
    garage.profile().setInt(keys::howmanytimesplayed, 7);
    garage.profile().setInt(keys::howmanyday, c.stored);
    garage.profile().setString(keys::lastday, "30");
    garage.visit();
    EXPECT_EQ(garage.pulsing(), c.pulsing);
    EXPECT_TRUE(garage.menuShown());
    EXPECT_EQ(garage.profile().getInt(keys::howmanyday), c.stored + 1);
  }
}

// When the second start is also a new day, the first button (second start) and the day's button both
// pulse; one press pays once and closes the calendar.
TEST(DailyBonus, SecondStartOnANewDayOffersBothAndOnePressPays) {
  DailyBonusScene garage;
  garage.visit();
  garage.clock.setDay(6, Weekday::Thursday);
  garage.visit();
  EXPECT_EQ(garage.pulsing(), (std::vector<int>{1, 2}));
  ASSERT_TRUE(garage.menuShown());

  ASSERT_TRUE(garage.runtime.uiInput().clickElement(garage.dayObject(1)));
  EXPECT_FALSE(garage.menuShown());
  EXPECT_EQ(garage.object("dailybonusmenu").localPosition(), kPanelHidden);
  EXPECT_EQ(garage.profile().getInt(keys::coins), 10000);
  EXPECT_EQ(garage.profile().getInt(keys::coins2), 3);
  EXPECT_EQ(garage.pulsing(), (std::vector<int>{2}));
  EXPECT_TRUE(garage.enabled(1)) << "a pressed button stays enabled";
}

struct PayCase {
  const char* name;
  int coins, coins2;        // stored before the press
  int newcoins, newcoins2;  // the button's values
  const char* coinsText;
  const char* coins2Text;
};

class DailyBonusPayout : public ::testing::TestWithParam<PayCase> {};

// A press adds the button's coins to the stored balances, shows them without the start's rule for 0 or
// less, bumps the coin label, plays the three coin sounds at 0.1, 0.3 and 0.5 s, and stops the pulse.
TEST_P(DailyBonusPayout, PaysLabelsAndSounds) {
  const PayCase c = GetParam();
  DailyBonusScene garage;
  garage.profile().setInt(keys::coins, c.coins);
  garage.profile().setInt(keys::coins2, c.coins2);
  garage.visit();
  garage.visit();  // second start: the first day is offered
  dailybonusbutton& button = garage.day(1);
  button.newcoins = c.newcoins;
  button.newcoins2 = c.newcoins2;
  ASSERT_EQ(button.toimii, 1);
  auto& probe = *garage.object("Main Camera").getComponent<test::CoinSoundProbe>();
  auto& source = *garage.object("Main Camera").getComponent<AudioSourceComponent>();
  auto& bump = *garage.object("coins").getComponent<Animation>();

  const double pressed = garage.engine().time().time;
  ASSERT_TRUE(garage.runtime.uiInput().clickElement(garage.dayObject(1)));
  EXPECT_EQ(garage.profile().getInt(keys::coins), c.coins + c.newcoins);
  EXPECT_EQ(garage.profile().getInt(keys::coins2), c.coins2 + c.newcoins2);
  EXPECT_EQ(button.coins, c.coins + c.newcoins);
  EXPECT_EQ(button.coins2, c.coins2 + c.newcoins2);
  EXPECT_EQ(garage.label("coins"), c.coinsText);
  EXPECT_EQ(garage.label("coins2"), c.coins2Text);
  EXPECT_TRUE(bump.isPlaying());
  EXPECT_EQ(button.toimii, 0);
  EXPECT_TRUE(garage.enabled(1));

  garage.runtime.frames(8);  // 0.133 s
  ASSERT_EQ(probe.heard.size(), 1u);
  EXPECT_TRUE(source.isPlayingOneShot());
  garage.runtime.frames(40);
  ASSERT_EQ(probe.heard.size(), 3u);
  const double at[] = {0.1, 0.3, 0.5};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(probe.heard[static_cast<std::size_t>(i)].first, i + 1);
    EXPECT_NEAR(probe.heard[static_cast<std::size_t>(i)].second - pressed, at[i], 1.5 / 60.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Balances, DailyBonusPayout,
                         ::testing::Values(PayCase{"Defaults", 0, 0, 10000, 3, "10 000", "3"},
                                           PayCase{"ToEightDigits", 99989999, 12000, 10000, 3, "99 999 999",
                                                   "12003"},
                                           PayCase{"ToNineDigits", 99990000, 0, 10000, 3, "100000000", "3"},
                                           PayCase{"StillNegative", -20000, -10, 10000, 3, "-10000", "-7"},
                                           PayCase{"ToZero", -500, -3, 500, 3, "0", "0"},
                                           PayCase{"SceneValues", 250, 1, 750, 0, "1 000", "1"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The labels at the garage start.
TEST(DailyBonus, StartLabelsShowTheBalances) {
  struct Case {
    int coins, coins2;
    const char* coinsText;
    const char* coins2Text;
  };
  for (const Case& c :
       {Case{9999, 12345, "9 999", "12345"}, Case{-40, -1, "0", "0"}, Case{100000000, 7, "100000000", "7"}}) {
    DailyBonusScene garage;
    garage.profile().setInt(keys::coins, c.coins);
    garage.profile().setInt(keys::coins2, c.coins2);
    garage.visit();
    EXPECT_EQ(garage.label("coins"), c.coinsText);
    EXPECT_EQ(garage.label("coins2"), c.coins2Text);
    EXPECT_EQ(garage.bonus().coins, c.coins);
    EXPECT_EQ(garage.bonus().coins2, c.coins2);
  }
}

struct WeekdayCase {
  const char* name;
  enum class Source { Header, NoHeader, Stalled, Refused, NoClient } source;
  const char* date;       // the Date header sent, for Source::Header
  Weekday deviceWeekday;  // the device clock's weekday
  const char* paivaon;
  int number;
};

class DailyBonusWeekday : public ::testing::TestWithParam<WeekdayCase> {};

// The weekday comes from the Date header when one arrives, else from the device clock: a missing
// header, a stalled server past the time-out, a refused connection or no client at all. Monday resets
// the delivery record; every start resets the daily record.
TEST_P(DailyBonusWeekday, FromTheDateHeaderElseTheDeviceClock) {
  using Source = WeekdayCase::Source;
  const WeekdayCase c = GetParam();
  DailyBonusScene garage;
  garage.clock.setDay(5, c.deviceWeekday);
  garage.profile().setFloat(keys::mypacketrecord, 42.5f);
  garage.profile().setFloat(keys::dailyrecord, 17.f);

  std::optional<LoopbackHttpServer> server;
  if (c.source == Source::Header || c.source == Source::NoHeader || c.source == Source::Stalled) {
    server.emplace([&c](const std::string&) -> std::optional<std::string> {
      if (c.source == Source::Stalled) return std::nullopt;
      if (c.source == Source::NoHeader) return LoopbackHttpServer::response(200, {}, "no date");
      return LoopbackHttpServer::response(200, {std::string("Date: ") + c.date});
    });
    garage.useDateSource(server->url("/"), 0.3f);
  } else if (c.source == Source::Refused) {
    LoopbackHttpServer gone([](const std::string&) { return std::optional<std::string>(); });
    const std::string url = gone.url("/");
    garage.useDateSource(url, 0.3f);
    // `gone` closes here, so nothing listens on that port any more.
  }
  garage.visit();

  if (server) {
    EXPECT_EQ(server->requests(), 1);
  }
  EXPECT_EQ(garage.bonus().paivaon, c.paivaon);
  EXPECT_EQ(garage.bonus().paivanumero, c.number);
  EXPECT_EQ(garage.profile().getInt(keys::paivaon), c.number);
  EXPECT_FLOAT_EQ(garage.profile().getFloat(keys::mypacketrecord), c.number == 1 ? 0.f : 42.5f);
  EXPECT_TRUE(garage.profile().hasKey(keys::dailyrecord));
  EXPECT_FLOAT_EQ(garage.profile().getFloat(keys::dailyrecord), 0.f);
  // The day check went on to the end whatever the source.
  EXPECT_EQ(garage.profile().getString(keys::lastday), "5");
}

using Src = WeekdayCase::Source;
INSTANTIATE_TEST_SUITE_P(
    Sources, DailyBonusWeekday,
    ::testing::Values(
        WeekdayCase{"HeaderMonday", Src::Header, "Mon, 21 Dec 2026 08:00:00 GMT", Weekday::Friday, "Mon,", 1},
        WeekdayCase{"HeaderThursday", Src::Header, "Thu, 24 Dec 2026 08:00:00 GMT", Weekday::Monday, "Thu,",
                    4},
        WeekdayCase{"HeaderSaturday", Src::Header, "Sat, 26 Dec 2026 08:00:00 GMT", Weekday::Monday, "Sat,",
                    6},
        WeekdayCase{"HeaderSunday", Src::Header, "Sun, 27 Dec 2026 08:00:00 GMT", Weekday::Monday, "Sun,", 7},
        WeekdayCase{"NoHeader", Src::NoHeader, nullptr, Weekday::Wednesday, "Wednesday", 3},
        WeekdayCase{"StalledMonday", Src::Stalled, nullptr, Weekday::Monday, "Monday", 1},
        WeekdayCase{"StalledSunday", Src::Stalled, nullptr, Weekday::Sunday, "Sunday", 7},
        WeekdayCase{"Refused", Src::Refused, nullptr, Weekday::Saturday, "Saturday", 6},
        WeekdayCase{"NoClient", Src::NoClient, nullptr, Weekday::Tuesday, "Tuesday", 2}),
    [](const auto& info) { return std::string(info.param.name); });

// The day check waits for the date answer: until it arrives, nothing of the check has happened.
TEST(DailyBonus, DayCheckWaitsForTheDateAnswer) {
  DailyBonusScene garage;
  LoopbackHttpServer server([](const std::string&) { return std::optional<std::string>(); });
  garage.useDateSource(server.url("/"), 1.f);
  ASSERT_TRUE(garage.engine().loadSceneNow(DailyBonusScene::kScene));
  garage.runtime.frames(60);  // a second of game time, in almost no real time
  ASSERT_GT(garage.http->pending(), 0);
  EXPECT_EQ(garage.profile().getInt(keys::howmanytimesplayed), 0);
  EXPECT_FALSE(garage.profile().hasKey(keys::lastday));
  garage.finishVisit();
  EXPECT_EQ(garage.profile().getInt(keys::howmanytimesplayed), 1);
}

// From the third start on, one start in five gets each other sky; the first two keep the scene's own.
TEST(DailyBonus, LaterStartsSometimesChangeTheSky) {
  DailyBonusScene garage;
  int own = 0, second = 0, third = 0;
  for (int start = 1; start <= 40; ++start) {
    garage.visit();
    const Color sky = garage.sky();
    if (start <= 2) {
      EXPECT_EQ(sky, DailyBonusScene::kOwnSky) << start;
      continue;
    }
    const dailybonus& b = garage.bonus();
    own += sky == DailyBonusScene::kOwnSky;
    second += sky == b.skybox2;
    third += sky == b.skybox3;
  }
  EXPECT_EQ(own + second + third, 38);
  EXPECT_GT(second, 0);
  EXPECT_GT(third, 0);
  EXPECT_GT(own, second + third) << "three draws in five keep the scene's sky";
}

}  // namespace
}  // namespace mopo
