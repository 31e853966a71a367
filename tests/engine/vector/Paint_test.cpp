// Colours and gradients as they come out of the canvas.
#include "engine/render/vector/Paint.h"

#include <gtest/gtest.h>

#include "engine/render/vector/Canvas.h"
#include "engine/render/vector/Shapes.h"

namespace mopo::vector {
namespace {

const Color kRed{1, 0, 0, 1};
const Color kGreen{0, 1, 0, 1};
const Color kBlue{0, 0, 1, 1};

// The tolerance covers the colour channels only. Alpha must be exactly 255, so this suits opaque
// paints alone.
void expectColor(Rgba8 p, int r, int g, int b, int tolerance, const char* where) {
  EXPECT_NEAR(p.r, r, tolerance) << where;
  EXPECT_NEAR(p.g, g, tolerance) << where;
  EXPECT_NEAR(p.b, b, tolerance) << where;
  EXPECT_EQ(p.a, 255) << where;
}

// The box spans -1000 to 2000 on both axes, far past the canvas even after a small shift, so no
// shape edge shows and each pixel holds nothing but the paint.
Image paintBox(const Paint& paint, const Transform2D& transform = {}, int w = 100, int h = 10) {
  Canvas canvas(w, h);
  canvas.fill(rect({-1000, -1000}, {3000, 3000}), paint, transform);
  return canvas.toImage();
}

TEST(HexColor, ParsesTheSupportedForms) {
  struct Case {
    const char* text;
    std::optional<Color> expected;
  };
  // A short form doubles each digit, so the 8 in "#f80" becomes 0x88 = 136. Four digits are
  // refused, as is a missing '#'.
  const Case cases[] = {
      {"#ff8000", Color{1, 128 / 255.f, 0, 1}},
      {"#FF800080", Color{1, 128 / 255.f, 0, 128 / 255.f}},
      {"#f80", Color{1, 136 / 255.f, 0, 1}},
      {"ff8000", std::nullopt},
      {"#ff80", std::nullopt},
      {"#gg0000", std::nullopt},
      {"#", std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<Color> got = parseHexColor(c.text);
    // Fatal on a mismatch, so the expected value below is dereferenced only when it exists.
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.text;
    if (got) {
      EXPECT_EQ(*got, *c.expected) << c.text;
    }
  }
}

TEST(LinearGradient, EndsHaveTheEndColoursAndTheMiddleMixes) {
  Image img = paintBox(LinearGradient{{0, 0}, {100, 0}, {{0, kRed}, {1, kBlue}}});
  expectColor(img.pixel(0, 5), 255, 0, 0, 3, "start");
  expectColor(img.pixel(99, 5), 0, 0, 255, 3, "end");
  // Pixel 50 is sampled at its centre, 50.5, so the mix is 49.5% red and 50.5% blue, about 126 and
  // 129.
  expectColor(img.pixel(50, 5), 125, 0, 130, 4, "middle");
}

TEST(LinearGradient, ExtendsPastItsEndsAndHonoursInnerStops) {
  // Ends on pixel centres, so pixel 50 sits exactly on the middle stop.
  Image img = paintBox(LinearGradient{{25.5f, 0}, {75.5f, 0}, {{0, kRed}, {0.5f, kGreen}, {1, kBlue}}});
  // Pixels beyond the ends take the end colour unmixed, hence a tolerance of zero.
  expectColor(img.pixel(2, 5), 255, 0, 0, 0, "before the start");
  expectColor(img.pixel(97, 5), 0, 0, 255, 0, "after the end");
  expectColor(img.pixel(50, 5), 0, 255, 0, 4, "middle stop");
}

TEST(LinearGradient, MovesWithTheShapeTransform) {
  // Defined from 0 to 50 in shape units, drawn shifted right by 50: red now starts at x = 50.
  Image img =
      paintBox(LinearGradient{{0, 0}, {50, 0}, {{0, kRed}, {1, kBlue}}}, Transform2D::translate(50, 0));
  // Pixel 30 has its centre at 30.5, which is -19.5 in shape units and so before the first stop.
  expectColor(img.pixel(30, 5), 255, 0, 0, 0, "left of the shifted start");
  expectColor(img.pixel(99, 5), 0, 0, 255, 3, "shifted end");
}

TEST(RadialGradient, RunsFromCentreToRadius) {
  // The centre lies on the middle of pixel (50, 50), so that pixel is at offset 0. Pixel (70, 50)
  // is 20 of 40 units out, offset 0.5, and (50, 5) is 45 units out, past the last stop.
  Image img =
      paintBox(RadialGradient{{50.5f, 50.5f}, 40, std::nullopt, {{0, kRed}, {1, kBlue}}}, {}, 100, 100);
  expectColor(img.pixel(50, 50), 255, 0, 0, 1, "centre");
  expectColor(img.pixel(50, 5), 0, 0, 255, 0, "outside the circle");
  expectColor(img.pixel(70, 50), 128, 0, 128, 6, "half way");
}

TEST(RadialGradient, FocalPointTakesTheFirstColour) {
  // The focal point is about 21.7 units from the centre, inside the radius of 40, and on the
  // middle of pixel (30, 40). The first colour has to appear there and not at the circle's centre.
  Image img =
      paintBox(RadialGradient{{50, 50}, 40, Vec2{30.5f, 40.5f}, {{0, kRed}, {1, kBlue}}}, {}, 100, 100);
  expectColor(img.pixel(30, 40), 255, 0, 0, 1, "focal point");
  expectColor(img.pixel(95, 50), 0, 0, 255, 0, "outside");
}

TEST(Paint, GradientFadeToTransparentDoesNotDarken) {
  // The far stop is transparent black. Mixing straight colours would give a grey of about 126 half
  // way, while premultiplied values of 0.495 for both colour and alpha divide back to full white.
  Image img = paintBox(LinearGradient{{0, 0}, {100, 0}, {{0, Color{1, 1, 1, 1}}, {1, Color{0, 0, 0, 0}}}});
  Rgba8 mid = img.pixel(50, 5);
  EXPECT_NEAR(mid.a, 128, 3);
  EXPECT_EQ(mid.r, 255);  // premultiplied interpolation keeps the colour white
}

}  // namespace
}  // namespace mopo::vector
