/*
 * Checks the plain geometry that keeps labels off a board and off each other, using tables of
 * boxes and the moves expected for them. One function gives the push to the right for a single
 * box, another places a whole list in order, and a third makes a label's box from its text. No
 * scene is needed.
 */
#include "scenes/online/TagClearOfBoard.h"

#include <gtest/gtest.h>

#include <vector>

namespace mopo {
namespace {

TEST(TagClearOfBoard, ABoxOverTheBoardMovesRightOfItAndAClearOneStays) {
  // x and y are the lower left corner, with y going up, so the board spans 0 to 10 across and 0 to
  // 5 up.
  const Rect board{0, 0, 10, 5};
  struct Case {
    const char* what;
    Rect box;
    float push;
  };
  const Case cases[] = {
      {"left of it", {-3, 1, 2, 1}, 0},
      {"right of it", {11, 1, 2, 1}, 0},
      {"above it", {2, 6, 2, 1}, 0},
      {"below it", {2, -2, 2, 1}, 0},
      {"touching its right edge", {10, 1, 2, 1}, 0},
      {"inside it", {2, 1, 2, 1}, 8.5f},
      {"over its right edge", {9, 1, 2, 1}, 1.5f},
      {"over its bottom edge", {4, -0.5f, 2, 1}, 6.5f},
  };
  // An overlapping box ends 0.5 past the right edge, at x 10.5: from 2 that is a push of 8.5.
  // Touching is no overlap and gets no margin.
  for (const Case& c : cases) EXPECT_FLOAT_EQ(pushRightClear(c.box, board, 0.5f), c.push) << c.what;
}

// Labels one unit high go up 1.3 a line; the board is the same as above, with a margin of 0.5.
TEST(TagClearOfBoard, LabelsThatWouldOverlapStackInOrderAndOnesApartStay) {
  const Rect board{0, 0, 10, 5};
  struct Case {
    const char* what;
    std::vector<Rect> boxes;
    std::vector<Vec2> moves;
  };
  // Earlier labels keep their place and later ones give way in whole lines. In "a gap too small"
  // the third label, lifted 1.3, would still hit the second at 1.5 to 2.5, so it goes to 2.6. In
  // "lifted under the board" the lift to -0.2 brings the second label onto the board, so it is
  // pushed right as well.
  const Case cases[] = {
      {"side by side", {{20, 0, 2, 1}, {23, 0, 2, 1}}, {{0, 0}, {0, 0}}},
      {"one over the other", {{20, 0, 2, 1}, {20, 1, 2, 1}}, {{0, 0}, {0, 0}}},
      {"in one place", {{20, 0, 2, 1}, {20, 0, 2, 1}, {20, 0, 2, 1}}, {{0, 0}, {0, 1.3f}, {0, 2.6f}}},
      {"half over", {{20, 0, 2, 1}, {21, 0.5f, 2, 1}}, {{0, 0}, {0, 1.3f}}},
      {"a wide one under a narrow one", {{20, 0, 1, 1}, {19, 0, 4, 1}}, {{0, 0}, {0, 1.3f}}},
      {"a gap too small", {{20, 0, 2, 1}, {20, 1.5f, 2, 1}, {20, 0, 2, 1}}, {{0, 0}, {0, 0}, {0, 2.6f}}},
      {"both under the board", {{2, 1, 2, 1}, {2, 1, 2, 1}}, {{8.5f, 0}, {8.5f, 1.3f}}},
      {"lifted under the board", {{2, -1.5f, 2, 1}, {2, -1.5f, 2, 1}}, {{0, 0}, {8.5f, 1.3f}}},
  };
  for (const Case& c : cases) {
    const std::vector<Vec2> moves = placeLabels(c.boxes, board, 0.5f);
    ASSERT_EQ(moves.size(), c.moves.size()) << c.what;
    for (std::size_t i = 0; i < moves.size(); ++i) {
      EXPECT_NEAR(moves[i].x, c.moves[i].x, 1e-5f) << c.what << ", label " << i;
      EXPECT_NEAR(moves[i].y, c.moves[i].y, 1e-5f) << c.what << ", label " << i;
    }
  }
}

TEST(TagClearOfBoard, ALabelIsAsWideAsItsLettersNotItsBytes) {
  const Rect plain = labelBox({10, 5}, 1.f, "Sami");
  // In UTF-8 the ä takes two bytes, so counting bytes would make this box wider.
  const Rect umlaut = labelBox({10, 5}, 1.f, "Sämi");
  EXPECT_FLOAT_EQ(plain.w, umlaut.w);
  EXPECT_FLOAT_EQ(plain.x + plain.w / 2, 10.f);  // centred on the tag
  EXPECT_FLOAT_EQ(plain.y, 4.5f);
  EXPECT_FLOAT_EQ(plain.h, 1.f);
  EXPECT_GT(labelBox({0, 0}, 1.f, "Veli Virtanen").w, plain.w);
}

}  // namespace
}  // namespace mopo
