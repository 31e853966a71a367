// The four-pixel loops of the raster against the one-pixel loops: every pixel must come out the same.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/render/SoftwareRaster.h"

namespace mopo::raster {
namespace {

// A picture with hard edges, a soft gradient, clear holes and translucent texels, so filtering,
// skipping and blending all get exercised.
Image testPicture(int w, int h) {
  Image image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      auto a = static_cast<std::uint8_t>((x + y) % 7 == 0 ? 0 : (x * 3 + y * 5) % 4 == 0 ? 128 : 255);
      image.setPixel(x, y, Rgba8{static_cast<std::uint8_t>(x * 255 / w), static_cast<std::uint8_t>(y * 255 / h),
                                 static_cast<std::uint8_t>(x < w / 2 ? 40 : 220), a});
    }
  return image;
}

QuadCorners rotated(Vec2 centre, Vec2 half, float angle) {
  Vec2 ax{std::cos(angle) * half.x, std::sin(angle) * half.x}, ay{-std::sin(angle) * half.y, std::cos(angle) * half.y};
  return {centre - ax - ay, centre + ax - ay, centre - ax + ay};
}

struct QuadCase {
  const char* name;
  QuadCorners corners;
  TexCoords uv;
  Color tint;
  PixelRect clip;
};

std::vector<std::uint32_t> draw(const QuadCase& c, const TextureData& texture, bool vector) {
  constexpr int kW = 97, kH = 83;
  std::vector<std::uint32_t> pixels(kW * kH);
  // A busy opaque background, so blending shows.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xff000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
  setVectorPath(vector);
  QuadSetup q;
  if (setupQuad(c.corners, c.uv, texture.width, texture.height, c.clip, q))
    textureQuadRows({pixels.data(), kW, kH}, 0, kH, q, texture, Tint::of(c.tint));
  setVectorPath(true);
  return pixels;
}

TEST(SoftwareRaster, FourPixelLoopsMatchOnePixelLoops) {
  const TextureData texture = TextureData::fromImage(testPicture(37, 29));
  const PixelRect full{0, 0, 97, 83}, clipped{13, 9, 41, 50};
  const Color plain{1, 1, 1, 1}, faded{1, 1, 1, 0.45f}, tinted{0.9f, 0.3f, 0.6f, 0.8f};
  const QuadCase cases[] = {
      {"upright copy", {{10, 7}, {47, 7}, {10, 36}}, {}, plain, full},
      {"upright copy at an odd offset", {{3, 50}, {40, 50}, {3, 79}}, {}, plain, full},
      {"upright copy clipped", {{10, 7}, {47, 7}, {10, 36}}, {}, plain, clipped},
      {"upright copy tinted", {{30, 20}, {67, 20}, {30, 49}}, {}, tinted, full},
      {"scaled up", {{5, 5}, {90, 5}, {5, 75}}, {}, plain, full},
      {"scaled down", {{20.3f, 11.7f}, {41.1f, 11.7f}, {20.3f, 27.9f}}, {}, plain, full},
      {"rotated", rotated({48, 41}, {30, 22}, 0.6f), {}, plain, full},
      {"rotated steeply and clipped", rotated({40, 40}, {35, 18}, 2.2f), {}, plain, clipped},
      {"rotated translucent", rotated({50, 45}, {28, 25}, -0.9f), {}, faded, full},
      {"rotated tinted", rotated({45, 38}, {33, 20}, 1.3f), {}, tinted, full},
      {"mirrored crop", {{8, 8}, {88, 14}, {2, 70}}, {0.9f, 0.1f, 0.2f, 0.75f}, tinted, full},
      {"partly off screen", rotated({90, 5}, {30, 30}, 0.3f), {}, plain, full},
  };
  for (const QuadCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint32_t> fast = draw(c, texture, true), scalar = draw(c, texture, false);
    const std::vector<std::uint32_t> untouched = draw({c.name, {}, {}, plain, {0, 0, 0, 0}}, texture, false);
    int differing = 0, drawn = 0;
    for (std::size_t i = 0; i < fast.size(); ++i) differing += fast[i] != scalar[i], drawn += scalar[i] != untouched[i];
    EXPECT_EQ(differing, 0);
    EXPECT_GT(drawn, 100);  // the quad really landed
  }
}

}  // namespace
}  // namespace mopo::raster
