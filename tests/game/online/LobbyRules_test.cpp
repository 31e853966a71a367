/*
 * Checks how lobby text turns into room names and player limits, and how a track number is read
 * back out of a room name. The track travels inside the name as a prefix such as "x3t-", which
 * newRoomName writes and the stored track, row picture and shown name are each derived from.
 */
#include "game/online/LobbyRules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/core/Random.h"

namespace mopo::online {
namespace {

// Nine characters are the five of "Room " and four digits. The range check also refuses a number
// that stops early, such as "12ab", which stoi reads as 12.
bool isRandomRoomName(const std::string& name) {
  if (name.rfind("Room ", 0) != 0 || name.size() != 9) return false;
  const int number = std::stoi(name.substr(5));
  return number >= 1000 && number <= 9999;
}

// Numbers 0 to 4 add a prefix; -1, 5 and 7 leave the text as it was.
TEST(LobbyRules, NewRoomNameCarriesTheChosenTrack) {
  struct Case {
    std::string text;
    int k;
    std::string name;
  };
  const Case cases[] = {
      {"Hill", 3, "x3t-Hill"}, {"Fast", 2, "x2t-Fast"}, {"A", 0, "x0t-A"},   {"Zoom", 4, "x4t-Zoom"},
      {"Lap", 5, "Lap"},       {"Lap", -1, "Lap"},      {"x1t-B", 7, "x1t-B"},
  };
  Random random(3);
  for (const Case& c : cases) EXPECT_EQ(newRoomName(c.text, c.k, random), c.name) << c.text << " " << c.k;
}

TEST(LobbyRules, EmptyTextGivesARandomRoomNameWithoutTrack) {
  // Over many draws every name is "Room " and 1000..9999, and both ends of the range turn up.
  Random random(11);
  // Both start outside the range, so the first draw replaces them. The 80000 draws spread over
  // 9000 numbers, nearly nine for each.
  int lowest = 10000, highest = 0;
  for (int k : {0, 2, 4, 9}) {
    for (int i = 0; i < 20000; ++i) {
      const std::string name = newRoomName("", k, random);
      ASSERT_TRUE(isRandomRoomName(name)) << name;
      const int number = std::stoi(name.substr(5));
      lowest = std::min(lowest, number);
      highest = std::max(highest, number);
    }
  }
  EXPECT_EQ(lowest, 1000);
  EXPECT_EQ(highest, 9999);
}

// Text that does not fit a byte counts as unreadable and gives 2, so "256" gives 2 while "255" is
// read and cut to 16.
TEST(LobbyRules, MaxPlayersParsesAByteThenKeepsTwoToSixteen) {
  struct Case {
    const char* text;
    int players;
  };
  const Case cases[] = {
      {"1", 2},    {"40", 16},  {"abc", 2}, {"", 2},    {"2", 2},   {"16", 16},  {"17", 16}, {"8", 8},
      {"255", 16}, {"256", 2},  {"-3", 2},  {"-0", 2},  {" 8 ", 8}, {"+5", 5},   {"5.0", 2}, {"1e1", 2},
      {"0", 2},    {"0010", 10}, {"+", 2},  {"99999999999", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(maxPlayersFrom(c.text), c.players) << '"' << c.text << '"';
}

// The prefixes are tried from x0t- to x3t- anywhere in the name, so "x3t-x1t-" gives 1 although
// x3t- stands first. x4t- stores nothing.
TEST(LobbyRules, JoinedRoomStoresTheFirstTrackPrefixInOrder) {
  struct Case {
    const char* name;
    std::optional<int> track;
  };
  const Case cases[] = {
      {"x1t-Foo", 1},       {"x0t-A", 0},       {"x3t-Hill", 3},     {"Room 1234", std::nullopt},
      {"x4t-Far", std::nullopt},                 {"my x2t-room", 2},  {"x3t-x1t-", 1},
      {"x0t-x3t-", 0},      {"X1T-caps", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(storedTrackOf(c.name), c.track) << c.name;
}

// The picture is the track number plus one, and track 0 has none. Unlike the stored track, x4t-
// counts here and gives 5.
TEST(LobbyRules, RoomRowsShowTheTrackPictureAndTheBareName) {
  struct Case {
    const char* name;
    std::optional<int> picture;
    const char* shown;
  };
  const Case cases[] = {
      {"x3t-Hill", 4, "Hill"},           {"x1t-A", 2, "A"},      {"x2t-Fast", 3, "Fast"},
      {"x4t-Far", 5, "Far"},             {"x0t-Zero", std::nullopt, "Zero"},
      {"Room 4321", std::nullopt, "Room 4321"},
      {"x1t-x2t-Both", 2, "Both"},
      // Each prefix goes in one pass, so removing one does not join up another to remove.
      {"xx0t-0t-", std::nullopt, "x0t-"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rowPictureOf(c.name), c.picture) << c.name;
    EXPECT_EQ(shownRoomName(c.name), c.shown) << c.name;
  }
}

}  // namespace
}  // namespace mopo::online
