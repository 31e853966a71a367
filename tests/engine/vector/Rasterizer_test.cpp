// Coverage and compositing of filled shapes, read back through the canvas's image.
#include <gtest/gtest.h>

#include "engine/render/vector/Canvas.h"
#include "engine/render/vector/Shapes.h"

namespace mopo::vector {
namespace {

const Color kWhite{1, 1, 1, 1};

// Opaque white on an empty canvas makes the alpha of a pixel equal to its coverage times 255,
// which is what the coverage tests read.
Image fillWhite(int w, int h, const Path& path, FillRule rule = FillRule::NonZero) {
  Canvas canvas(w, h);
  canvas.fill(path, kWhite, {}, rule);
  return canvas.toImage();
}

TEST(Coverage, SquareOnThePixelGridIsFullInsideAndEmptyOutside) {
  Image img = fillWhite(20, 20, rect({5, 5}, {10, 10}));
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      // The square covers [5, 15), so pixel 14 is the last one inside and pixel 15 only touches
      // the edge.
      bool inside = x >= 5 && x < 15 && y >= 5 && y < 15;
      ASSERT_EQ(img.pixel(x, y).a, inside ? 255 : 0) << x << "," << y;
    }
}

TEST(Coverage, SquareOffsetByHalfAPixelHasHalfCoveredEdgesAndQuarterCorners) {
  // The square runs from 5.5 to 15.5. An edge pixel is half covered, 127.5 rounded to 128, and a
  // corner pixel a quarter, 63.75 rounded to 64.
  Image img = fillWhite(20, 20, rect({5.5f, 5.5f}, {10, 10}));
  EXPECT_EQ(img.pixel(10, 10).a, 255);
  EXPECT_EQ(img.pixel(5, 10).a, 128);   // left edge
  EXPECT_EQ(img.pixel(15, 10).a, 128);  // right edge
  EXPECT_EQ(img.pixel(10, 5).a, 128);   // top edge
  EXPECT_EQ(img.pixel(10, 15).a, 128);  // bottom edge
  EXPECT_EQ(img.pixel(5, 5).a, 64);
  EXPECT_EQ(img.pixel(15, 15).a, 64);
  EXPECT_EQ(img.pixel(4, 10).a, 0);
  EXPECT_EQ(img.pixel(16, 10).a, 0);
}

TEST(Coverage, DiagonalEdgeIsAntiAliased) {
  // The hypotenuse x + y = 20 cuts each pixel it crosses corner to corner, exactly in half.
  std::vector<Vec2> tri{{0, 0}, {20, 0}, {0, 20}};
  Image img = fillWhite(24, 24, polygon(tri));
  for (int i = 0; i < 20; ++i) {
    EXPECT_NEAR(img.pixel(i, 19 - i).a, 128, 1) << i;
    // This pixel touches the line only at its corner. For i = 0 it is in row 20, so the canvas has
    // to be larger than the triangle.
    EXPECT_EQ(img.pixel(i, 20 - i).a, 0) << i;
    // At i = 19 the row above would be -1, off the image.
    if (i < 19) {
      EXPECT_EQ(img.pixel(i, 18 - i).a, 255) << i;
    }
  }
}

TEST(Coverage, ShallowEdgeSpreadsCoverageAcrossARow) {
  // A gentle slope crosses many cells in one row; coverage must fall steadily along it.
  std::vector<Vec2> wedge{{0, 10}, {40, 9}, {40, 20}, {0, 20}};
  // The top edge is y = 10 - x / 40, so in row 9 column x is covered by (x + 0.5) / 40. That gives
  // an alpha of about 3 in column 0 and 252 in column 39.
  Image img = fillWhite(40, 20, polygon(wedge));
  for (int x = 1; x < 40; ++x) EXPECT_GE(img.pixel(x, 9).a, img.pixel(x - 1, 9).a) << x;
  EXPECT_LT(img.pixel(0, 9).a, 10);
  EXPECT_GT(img.pixel(39, 9).a, 240);
  EXPECT_EQ(img.pixel(20, 10).a, 255);
}

TEST(Coverage, ShapesReachingPastTheEdgesAreClipped) {
  Image covering = fillWhite(20, 20, rect({-30, -7}, {80, 50}));
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(covering.pixel(x, y).a, 255) << x << "," << y;

  // A triangle whose left part lies outside still winds the pixels to its right.
  std::vector<Vec2> tri{{-40, 0}, {10, 10}, {-40, 20}};
  Image clipped = fillWhite(20, 20, polygon(tri));
  // In row 10 the right edge runs from x = 10 back to x = 5, so pixel 0 is fully inside although
  // the shape starts at x = -40.
  EXPECT_EQ(clipped.pixel(0, 10).a, 255);
  EXPECT_EQ(clipped.pixel(12, 10).a, 0);

  // The whole box lies left of the canvas. Its two sides wind in opposite directions and must
  // cancel, or the rows beside it would fill.
  Image outside = fillWhite(20, 20, rect({-30, 2}, {10, 10}));
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(outside.pixel(x, y).a, 0);
}

TEST(FillRule, OverlapIsAHoleOnlyWithEvenOdd) {
  // Two squares wound the same way in one path overlap in [10, 20) x [10, 20).
  Path path = rect({0, 0}, {20, 20});
  // Both squares must be in one path, because the fill rule counts windings within a single fill.
  // The overlap has winding 2, which is nonzero but even.
  path.append(rect({10, 10}, {20, 20}));
  struct Case {
    FillRule rule;
    int overlap;
  };
  for (Case c : {Case{FillRule::NonZero, 255}, Case{FillRule::EvenOdd, 0}}) {
    Image img = fillWhite(32, 32, path, c.rule);
    EXPECT_EQ(img.pixel(15, 15).a, c.overlap);
    EXPECT_EQ(img.pixel(5, 5).a, 255);
    EXPECT_EQ(img.pixel(25, 25).a, 255);
    EXPECT_EQ(img.pixel(25, 5).a, 0);
  }
}

TEST(FillRule, StarCentreIsFilledOnlyWithNonZero) {
  std::vector<Vec2> star;
  for (int i = 0; i < 5; ++i) {
    // Steps of 144 degrees visit every second point of a pentagon, so the outline crosses itself
    // and winds twice around the middle. The first point is at the top, as y grows downwards.
    float a = -kPi / 2 + static_cast<float>(i) * 4 * kPi / 5;
    star.push_back({32 + 30 * std::cos(a), 32 + 30 * std::sin(a)});
  }
  EXPECT_EQ(fillWhite(64, 64, polygon(star), FillRule::NonZero).pixel(32, 34).a, 255);
  EXPECT_EQ(fillWhite(64, 64, polygon(star), FillRule::EvenOdd).pixel(32, 34).a, 0);
}

TEST(Compositing, SourceOverMixesByAlpha) {
  Canvas canvas(4, 4);
  canvas.fill(rect({0, 0}, {4, 4}), Color{0, 0, 1, 1});
  // Half red over blue gives 127.5 in both channels, rounded to 128.
  canvas.fill(rect({0, 0}, {2, 4}), Color{1, 0, 0, 0.5f});
  // The last argument scales the paint's alpha, so a quarter of red, 63.75, joins three quarters
  // of blue, 191.25.
  canvas.fill(rect({2, 0}, {2, 4}), Color{1, 0, 0, 1}, {}, FillRule::NonZero, 0.25f);
  Image img = canvas.toImage();
  EXPECT_EQ(img.pixel(0, 0), (Rgba8{128, 0, 128, 255}));
  EXPECT_EQ(img.pixel(3, 0), (Rgba8{64, 0, 191, 255}));
}

TEST(Compositing, TranslucentOverTransparentKeepsStraightColour) {
  Canvas canvas(4, 4);
  canvas.fill(rect({0, 0}, {4, 4}), Color{1, 0.5f, 0, 0.5f});
  canvas.fill(rect({0, 0}, {4, 4}), Color{1, 0.5f, 0, 0.5f});
  Rgba8 p = canvas.toImage().pixel(1, 1);
  EXPECT_EQ(p.r, 255);
  // Two coats leave a premultiplied green of 0.375 at alpha 0.75, and dividing gives back 0.5.
  EXPECT_NEAR(p.g, 128, 1);
  EXPECT_EQ(p.a, 191);  // 1 - 0.5 * 0.5
}

TEST(Compositing, LayerGivesOverlappingShapesOneOpacity) {
  Canvas canvas(30, 10);
  // Fills after this go to the layer at full strength, until endLayer blends the result down once
  // with its opacity. Without the layer, two half-opaque boxes would give 191 where they overlap,
  // from x = 10 to 20.
  canvas.beginLayer();
  canvas.fill(rect({0, 0}, {20, 10}), kWhite);
  canvas.fill(rect({10, 0}, {20, 10}), kWhite);
  canvas.endLayer(0.5f);
  Image img = canvas.toImage();
  EXPECT_EQ(img.pixel(5, 5).a, 128);
  EXPECT_EQ(img.pixel(15, 5).a, 128);  // no double alpha where they overlap
}

}  // namespace
}  // namespace mopo::vector
