/*
 * Drives the crown rule, score rounding, score board text and bike start places with fixed inputs
 * and compares the exact results. The crown check changes the state it is given and also returns
 * an outcome, so both are compared after each call.
 */
#include "game/online/KingRace.h"

#include <gtest/gtest.h>

#include <vector>

namespace mopo {
namespace {

// Each row: the state before, the flags seen, the outcome and the state after.
struct CrownCase {
  // Printed with a failed check to tell the rows apart.
  const char* what;
  // The rows give the own x, the highest other x and the crown flag, in that order.
  CrownState before;
  std::vector<FlagSeen> flags;
  bool holds, newKing, lost;
  float mykingix, vastuskingix;
};

// A tie gives no crown: 40 against 40 fails, 40.01 against 40 wins. The other mark only rises, so
// an own flag at 55 still loses to a remembered 60.
TEST(KingRace, CrownGoesToTheFlagStrictlyFurthestRight) {
  const CrownCase cases[] = {
      {"alone, own flag right of 0", {}, {{5, true}}, true, true, false, 5, 0},
      {"alone, own flag still at 0", {}, {{0, true}}, false, false, false, 0, 0},
      {"level with the best other flag", {}, {{40, true}, {40, false}}, false, false, false, 40, 40},
      {"just past the best other flag", {}, {{40.01f, true}, {40, false}, {12, false}}, true, true, false, 40.01f, 40},
      {"a king stays king without a new notice", {30, 10, 1}, {{30, true}, {10, false}}, true, false, false, 30, 10},
      {"a king passed loses the crown", {30, 10, 1}, {{30, true}, {31, false}}, false, false, true, 30, 31},
      {"the best other flag is never lowered, even when it has gone", {50, 60, 0}, {{55, true}}, false, false, false, 55, 60},
      {"a lower other flag leaves the mark where it was", {50, 60, 0}, {{70, true}, {20, false}}, true, true, false, 70, 60},
      {"no own flag: the last own x counts", {45, 40, 1}, {{41, false}}, true, false, false, 45, 41},
  };
  for (const CrownCase& c : cases) {
    // A copy, because checkCrown updates the state in place.
    CrownState s = c.before;
    const CrownOutcome out = checkCrown(s, c.flags);
    EXPECT_EQ(out.holds, c.holds) << c.what;
    EXPECT_EQ(out.newKing, c.newKing) << c.what;
    EXPECT_EQ(out.lostCrown, c.lost) << c.what;
    EXPECT_FLOAT_EQ(s.mykingix, c.mykingix) << c.what;
    EXPECT_FLOAT_EQ(s.vastuskingix, c.vastuskingix) << c.what;
    // The stored flag has to agree with the returned outcome on each row.
    EXPECT_EQ(s.oonkokingi, c.holds ? 1 : 0) << c.what;
  }
}

// A half goes to the even neighbour: 0.5 gives 0, while 1.5 and 2.5 both give 2.
TEST(KingRace, ScoresRoundHalvesToEven) {
  const std::pair<float, int> cases[] = {{0.f, 0}, {0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {999.4f, 999}, {1000.6f, 1001}};
  for (auto [total, score] : cases) EXPECT_EQ(roomScore(total), score) << total;
}

// The heading is there even with no rows, and each row ends in a newline.
TEST(KingRace, ScoreBoardListsEveryPlayerInRoomOrder) {
  const std::vector<BoardRow> rows = {{"Sami", 412}, {"Aino", 0}, {"Gamer77", 1000}};
  EXPECT_EQ(scoreBoardText(rows), "Scores:\nSami : 412/1000\nAino : 0/1000\nGamer77 : 1000/1000\n");
  EXPECT_EQ(scoreBoardText({}), "Scores:\n");
}

// Only x moves: 10 + 2 * 3 = 16 for the third.
TEST(KingRace, BikesStartTwoMetresRightPerPlayerInTheRoom) {
  const Vec3 start{10, 3, 0};
  EXPECT_EQ(bikeStartPlace(start, 1), (Vec3{12, 3, 0}));
  EXPECT_EQ(bikeStartPlace(start, 2), (Vec3{14, 3, 0}));
  EXPECT_EQ(bikeStartPlace(start, 3), (Vec3{16, 3, 0}));
}

}  // namespace
}  // namespace mopo
