// Reading SVG path data into paths.
#include "engine/render/vector/SvgPath.h"

#include <gtest/gtest.h>

namespace mopo::vector {
namespace {

// A string that fails to parse is reported with the parser's own message and gives an empty list,
// so the caller can carry on. The tolerance of 0.01 fixes how finely curves are split, so equal
// curves get equal points.
std::vector<Contour> contoursOf(const char* d) {
  std::string error;
  std::optional<Path> path = parseSvgPath(d, error);
  EXPECT_TRUE(path) << d << ": " << error;
  return path ? path->flatten({}, 0.01f) : std::vector<Contour>{};
}

// Compares the flattened points one by one, so a pair must agree in point count and order as well
// as in shape. The ASSERT on each size guards the indexing below it; when one fails, it leaves
// only this helper and the test goes on to its next pair.
void expectSameContours(const char* a, const char* b) {
  std::vector<Contour> ca = contoursOf(a), cb = contoursOf(b);
  ASSERT_EQ(ca.size(), cb.size()) << a << " vs " << b;
  for (std::size_t i = 0; i < ca.size(); ++i) {
    EXPECT_EQ(ca[i].closed, cb[i].closed) << a << " vs " << b;
    ASSERT_EQ(ca[i].points.size(), cb[i].points.size()) << a << " vs " << b;
    for (std::size_t k = 0; k < ca[i].points.size(); ++k) {
      EXPECT_NEAR(ca[i].points[k].x, cb[i].points[k].x, 1e-4f) << a << " vs " << b;
      EXPECT_NEAR(ca[i].points[k].y, cb[i].points[k].y, 1e-4f) << a << " vs " << b;
    }
  }
}

TEST(SvgPath, RelativeAndShorthandFormsMatchTheirAbsoluteEquivalents) {
  expectSameContours("M10 10 L20 10 L20 20 Z", "m10,10 l10,0 l0,10 z");
  expectSameContours("M10 10 L20 10 L20 20", "M10 10 H20 V20");
  expectSameContours("M10 10 L20 10 L20 20", "M10 10 20 10 20 20");  // pairs after M are lines
  expectSameContours("M10 10 l10 0 l0 10", "m10 10 10 0 0 10");
  expectSameContours("M0 0 Q10 10 20 0", "m0 0 q10 10 20 0");
  expectSameContours("M0 0 C0 10 20 10 20 0", "M0,0c0,10,20,10,20,0");
  // T mirrors the last control point about the pen: (10, 10) about (20, 0) gives (30, -10).
  expectSameContours("M0 0 Q10 10 20 0 Q30 -10 40 0", "M0 0 Q10 10 20 0 T40 0");
  // S does the same with the second control point: (20, 10) about (20, 0) gives (20, -10).
  expectSameContours("M0 0 C0 10 20 10 20 0 C20 -10 40 -10 40 0", "M0 0 C0 10 20 10 20 0 S40 -10 40 0");
  // A second dot starts a new number, so ".5.5" reads as 0.5 and 0.5.
  expectSameContours("M1.5e1 -2 L.5.5", "M15 -2 L0.5 0.5");
  // After Z the pen is back at the subpath start, so a relative move counts from there.
  expectSameContours("M10 10 L20 10 L20 20 Z m5 0 l1 1", "M10 10 L20 10 L20 20 Z M15 10 L16 11");
}

TEST(SvgPath, CurvesEndOnTheirEndPoints) {
  std::vector<Contour> c = contoursOf("M0 0 Q50 80 100 0 C120 40 160 40 180 0");
  ASSERT_EQ(c.size(), 1u);
  EXPECT_GT(c[0].points.size(), 10u);
  // Compared without a tolerance: a curve has to finish on the given point itself.
  EXPECT_EQ(c[0].points.back(), Vec2(180, 0));
  bool hitsQuadEnd = false;
  for (Vec2 p : c[0].points) hitsQuadEnd |= (p == Vec2(100, 0));
  EXPECT_TRUE(hitsQuadEnd);
}

TEST(SvgPath, ErrorsSayWhatAndWhere) {
  // The message is searched for as a part of the error. Positions count from 1: X is the ninth
  // character of "M 10 10 X 5", and 5 is just past the end of "M 10".
  struct Case {
    const char* d;
    const char* message;
  };
  const Case cases[] = {
      {"", "empty"},
      {"10 10", "must start with a command"},
      {"M 10", "expected a number at character 5"},
      {"M 10 10 X 5", "unknown command 'X' at character 9"},
      {"M 0 0 L 1 1 Z 4", "numbers after Z"},
      {"M 0 0 C 1 1 2 2", "expected a number"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(parseSvgPath(c.d, error)) << c.d;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.d << " gave: " << error;
  }
}

}  // namespace
}  // namespace mopo::vector
