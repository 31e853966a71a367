/*
 * Compares the key builders' results with literal strings, since a changed spelling would no
 * longer find values saved under the old one.
 */
#include "game/profile/ProfileKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace mopo {
namespace {

struct KeyCase {
  std::string built;
  std::string_view expected;
};

// The word between the numbers keeps them apart: (12, 3) and (1, 23) give different keys. Odometer
// keys use the bike index as it is, so index 4 is "odometer4" but "record5".
TEST(ProfileKeys, CompositeKeysGlueWordAndNumbersWithoutSeparators) {
  const KeyCase cases[] = {
      {keys::partInUse(1, 3), "part1inuse3"},  // engine slot of bike 3
      {keys::partInUse(3, 1), "part3inuse1"},  // rims slot of bike 1
      {keys::partInUse(0, 0), "part0inuse0"},
      {keys::partInUse(12, 3), "part12inuse3"},
      {keys::partInUse(1, 23), "part1inuse23"},
      {keys::record(0), "record1"},  // bikes count from 1 in record keys
      {keys::record(4), "record5"},
      {keys::odometer(0), "odometer0"},
      {keys::odometer(4), "odometer4"},
      {keys::levelStars(0), "level0stars"},
      {keys::levelStars(10), "level10stars"},
      {keys::unlocked(0), "unlocked0"},
      {keys::unlocked(7), "unlocked7"},
  };
  for (const KeyCase& c : cases) EXPECT_EQ(c.built, c.expected);
}

}  // namespace
}  // namespace mopo
