// Strokes: width, caps, joins and closed outlines, measured on the rasterised result.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/vector/Canvas.h"
#include "engine/render/vector/Shapes.h"

namespace mopo::vector {
namespace {

Image strokeWhite(const Path& path, StrokeStyle style, const Transform2D& t = {}, int size = 64) {
  Canvas canvas(size, size);
  canvas.stroke(path, style, Color{1, 1, 1, 1}, t);
  return canvas.toImage();
}

Path line(Vec2 a, Vec2 b) {
  std::vector<Vec2> pts{a, b};
  return polyline(pts);
}

TEST(Stroke, WidthIsCentredOnTheLine) {
  Image img = strokeWhite(line({10, 20}, {50, 20}), {4, LineJoin::Round, LineCap::Butt});
  for (int y = 18; y < 22; ++y) EXPECT_EQ(img.pixel(30, y).a, 255) << y;
  EXPECT_EQ(img.pixel(30, 17).a, 0);
  EXPECT_EQ(img.pixel(30, 22).a, 0);
  EXPECT_EQ(img.pixel(10, 20).a, 255);
  EXPECT_EQ(img.pixel(49, 20).a, 255);
  EXPECT_EQ(img.pixel(9, 20).a, 0);  // butt cap ends at the point
  EXPECT_EQ(img.pixel(50, 20).a, 0);
}

TEST(Stroke, CapsReachHalfTheWidthPastTheEnd) {
  // Width 4 ending at x = 10: a square cap fills x 8..10, a round one only part of the corner.
  struct Case {
    LineCap cap;
    int cornerMin, cornerMax;  // pixel (8, 18)
    int besideMin, besideMax;  // pixel (8, 20)
  };
  const Case cases[] = {
      {LineCap::Square, 255, 255, 255, 255},
      {LineCap::Round, 1, 200, 150, 254},
      {LineCap::Butt, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Image img = strokeWhite(line({10, 20}, {50, 20}), {4, LineJoin::Round, c.cap});
    SCOPED_TRACE(static_cast<int>(c.cap));
    EXPECT_GE(img.pixel(8, 18).a, c.cornerMin);
    EXPECT_LE(img.pixel(8, 18).a, c.cornerMax);
    EXPECT_GE(img.pixel(8, 20).a, c.besideMin);
    EXPECT_LE(img.pixel(8, 20).a, c.besideMax);
    EXPECT_EQ(img.pixel(7, 20).a, 0);
  }
}

TEST(Stroke, JoinsShapeTheOuterCorner) {
  // A right angle at (30, 10); the miter fills the outer corner pixel (31, 8), round and bevel cut it.
  std::vector<Vec2> corner{{10, 10}, {30, 10}, {30, 30}};
  int miter = strokeWhite(polyline(corner), {4, LineJoin::Miter, LineCap::Butt}).pixel(31, 8).a;
  int round = strokeWhite(polyline(corner), {4, LineJoin::Round, LineCap::Butt}).pixel(31, 8).a;
  int bevel = strokeWhite(polyline(corner), {4, LineJoin::Bevel, LineCap::Butt}).pixel(31, 8).a;
  EXPECT_EQ(miter, 255);
  EXPECT_GT(round, bevel);
  EXPECT_LT(round, 255);
  // The inner corner is solid whatever the join.
  EXPECT_EQ(strokeWhite(polyline(corner), {4, LineJoin::Bevel, LineCap::Butt}).pixel(28, 11).a, 255);
}

TEST(Stroke, SharpMiterPastTheLimitFallsBackToBevel) {
  std::vector<Vec2> spike{{10, 40}, {30, 10}, {50, 40}};
  Image limited = strokeWhite(polyline(spike), {6, LineJoin::Miter, LineCap::Butt, 1.5f});
  Image unlimited = strokeWhite(polyline(spike), {6, LineJoin::Miter, LineCap::Butt, 10});
  // The miter tip reaches y = 4.6; the bevel stops at y = 8.3.
  EXPECT_EQ(limited.pixel(30, 7).a, 0);
  EXPECT_EQ(unlimited.pixel(30, 7).a, 255);
}

TEST(Stroke, ClosedOutlineLeavesTheInsideEmpty) {
  Image img = strokeWhite(rect({10, 10}, {30, 30}), {2, LineJoin::Miter, LineCap::Butt});
  EXPECT_EQ(img.pixel(25, 25).a, 0);
  EXPECT_EQ(img.pixel(25, 10).a, 255);
  EXPECT_EQ(img.pixel(25, 9).a, 255);
  EXPECT_EQ(img.pixel(25, 11).a, 0);
  EXPECT_EQ(img.pixel(9, 9).a, 255);  // mitred corner
  EXPECT_EQ(img.pixel(7, 25).a, 0);
}

TEST(Stroke, CurveStrokeIsASolidBandOfTheWidth) {
  // A flattened circle has many small inner corners; none may leave a gap or spill.
  for (float width : {3.f, 10.f, 24.f}) {
    Image img = strokeWhite(circle({32, 32}, 20), {width});
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        float off = std::fabs(std::hypot(x + 0.5f - 32, y + 0.5f - 32) - 20);
        int expected = off < width / 2 - 1 ? 255 : off > width / 2 + 1 ? 0 : -1;
        if (expected >= 0) {
          ASSERT_EQ(img.pixel(x, y).a, expected) << width << ": " << x << "," << y;
        }
      }
  }
}

TEST(Stroke, WidthScalesWithTheTransform) {
  // Width 2 in path units, drawn three times larger: 6 pixels.
  Image img = strokeWhite(line({2, 5}, {18, 5}), {2, LineJoin::Round, LineCap::Butt}, Transform2D::scale(3));
  for (int y = 12; y < 18; ++y) EXPECT_EQ(img.pixel(30, y).a, 255) << y;
  EXPECT_EQ(img.pixel(30, 11).a, 0);
  EXPECT_EQ(img.pixel(30, 18).a, 0);
}

TEST(Stroke, SinglePointWithRoundCapIsADot) {
  std::vector<Vec2> dot{{20, 20}};
  Image img = strokeWhite(polyline(dot), {10, LineJoin::Round, LineCap::Round});
  EXPECT_EQ(img.pixel(20, 20).a, 255);
  EXPECT_EQ(img.pixel(20, 26).a, 0);
  EXPECT_EQ(strokeWhite(polyline(dot), {10, LineJoin::Round, LineCap::Butt}).pixel(20, 20).a, 0);
}

}  // namespace
}  // namespace mopo::vector
