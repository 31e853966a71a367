#include "scenes/online/TagClearOfBoard.h"

#include <gtest/gtest.h>

namespace mopo {
namespace {

TEST(TagClearOfBoard, ABoxOverTheBoardMovesRightOfItAndAClearOneStays) {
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
  for (const Case& c : cases) EXPECT_FLOAT_EQ(pushRightClear(c.box, board, 0.5f), c.push) << c.what;
}

TEST(TagClearOfBoard, ALabelIsAsWideAsItsLettersNotItsBytes) {
  const Rect plain = labelBox({10, 5}, 1.f, "Sami");
  const Rect umlaut = labelBox({10, 5}, 1.f, "Sämi");
  EXPECT_FLOAT_EQ(plain.w, umlaut.w);
  EXPECT_FLOAT_EQ(plain.x + plain.w / 2, 10.f);  // centred on the tag
  EXPECT_FLOAT_EQ(plain.y, 4.5f);
  EXPECT_FLOAT_EQ(plain.h, 1.f);
  EXPECT_GT(labelBox({0, 0}, 1.f, "Veli Virtanen").w, plain.w);
}

}  // namespace
}  // namespace mopo
