// The wide loops of the raster (four pixels with SSE2, eight with AVX2) against the one-pixel loops:
// every pixel must come out the same.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/SoftwareBackend.h"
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

// Flat blocks as vector art has them: wide runs of one opaque colour, a translucent band and a clear
// hole, so the runs where all taps agree and the opaque stores are taken too.
Image blockPicture(int w, int h) {
  Image image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      bool hole = x > w / 3 && x < w / 2 && y > h / 4 && y < h / 2;
      auto a = static_cast<std::uint8_t>(hole ? 0 : y > h * 3 / 4 ? 170 : 255);
      image.setPixel(x, y, Rgba8{static_cast<std::uint8_t>(x / 16 * 60), static_cast<std::uint8_t>(y / 12 * 50), 90, a});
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

std::vector<std::uint32_t> draw(const QuadCase& c, const TextureData& texture, Path path) {
  constexpr int kW = 97, kH = 83;
  std::vector<std::uint32_t> pixels(kW * kH);
  // A busy opaque background, so blending shows.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xff000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
  setPath(path);
  QuadSetup q;
  if (setupQuad(c.corners, c.uv, texture.width, texture.height, c.clip, q))
    textureQuadRows({pixels.data(), kW, kH}, 0, kH, q, texture, Tint::of(c.tint));
  setPath(fastestPath());
  return pixels;
}

// The wide paths this CPU has, each to be set against the one-pixel loops.
std::vector<Path> widePaths() {
  std::vector<Path> paths;
  for (Path p : {Path::Sse2, Path::Avx2}) {
    setPath(p);
    if (currentPath() == p) paths.push_back(p);
  }
  setPath(fastestPath());
  return paths;
}

const char* nameOf(Path p) { return p == Path::Avx2 ? "AVX2" : p == Path::Sse2 ? "SSE2" : "one pixel"; }

TEST(SoftwareRaster, WideLoopsMatchOnePixelLoops) {
  const TextureData textures[] = {TextureData::fromImage(testPicture(37, 29)), TextureData::fromImage(blockPicture(61, 47))};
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
  const std::vector<Path> paths = widePaths();
  ASSERT_FALSE(paths.empty());
  for (Path path : paths)
    for (const TextureData& texture : textures)
      for (const QuadCase& c : cases) {
        SCOPED_TRACE(std::string(nameOf(path)) + ", " + std::to_string(texture.width) + " wide, " + c.name);
        std::vector<std::uint32_t> wide = draw(c, texture, path), scalar = draw(c, texture, Path::Scalar);
        const std::vector<std::uint32_t> untouched = draw({c.name, {}, {}, plain, {0, 0, 0, 0}}, texture, Path::Scalar);
        int differing = 0, drawn = 0;
        for (std::size_t i = 0; i < wide.size(); ++i) differing += wide[i] != scalar[i], drawn += scalar[i] != untouched[i];
        EXPECT_EQ(differing, 0);
        EXPECT_GT(drawn, 100);  // the quad really landed
      }
}

// A texture wider than 16-bit texel offsets reach, squeezed into a turned quad: the wide paths must
// still read the right texels.
TEST(SoftwareRaster, WideLoopsReadTexturesBeyond32767Texels) {
  const TextureData texture = TextureData::fromImage(testPicture(33000, 3));
  const QuadCase c{"squeezed", rotated({48, 41}, {45, 20}, 0.3f), {0.4f, 0, 0.4012f, 1}, {1, 1, 1, 1}, {0, 0, 97, 83}};
  for (Path path : widePaths()) {
    SCOPED_TRACE(nameOf(path));
    EXPECT_EQ(draw(c, texture, path), draw(c, texture, Path::Scalar));
  }
}

// A texture kept in tiles must draw exactly the pixels of the same texture in one block, on every
// path, wherever the quad's taps cross from tile to tile.
TEST(SoftwareRaster, TiledTexturesDrawAsTheWholeTexture) {
  const Image picture = testPicture(300, 270);
  const TextureData flat = TextureData::fromImage(picture);
  TextureData tiled = TextureData::fromImage(picture, true);
  ASSERT_TRUE(tiled.tiled());
  ASSERT_GT(tiled.tilesAcross * tiled.tilesDown, 4);
  tiled.markDrawn(0, 300, 0, 270, 0);  // as the back-end does before drawing
  const PixelRect full{0, 0, 97, 83};
  const Color plain{1, 1, 1, 1}, tinted{0.9f, 0.3f, 0.6f, 0.8f};
  // Texel 128 is where the second column of tiles starts; the crops put it inside the screen.
  const QuadCase cases[] = {
      {"upright copy across tiles", {{-100, -90}, {200, -90}, {-100, 180}}, {}, plain, full},
      {"upright copy tinted", {{-101, -97}, {199, -97}, {-101, 173}}, {}, tinted, full},
      {"sub-pixel offset", {{-99.37f, -88.81f}, {200.63f, -88.81f}, {-99.37f, 181.19f}}, {}, plain, full},
      {"crop at a sub-pixel offset", {{3.3f, 2.6f}, {93.3f, 2.6f}, {3.3f, 74.6f}}, {0.35f, 0.38f, 0.65f, 0.65f}, plain, full},
      {"scaled up", {{-300, -250}, {500, -250}, {-300, 420}}, {}, plain, full},
      {"scaled down", {{4.2f, 3.9f}, {92.7f, 3.9f}, {4.2f, 81.1f}}, {}, tinted, full},
      {"rotated", rotated({48, 41}, {150, 135}, 0.6f), {}, plain, full},
      {"rotated, scaled down", rotated({48, 41}, {45, 40}, -2.3f), {}, tinted, full},
      {"mirrored crop", {{8, 8}, {88, 14}, {2, 70}}, {0.6f, 0.3f, 0.35f, 0.58f}, plain, full},
  };
  std::vector<Path> paths = widePaths();
  paths.push_back(Path::Scalar);
  for (Path path : paths)
    for (const QuadCase& c : cases) {
      SCOPED_TRACE(std::string(nameOf(path)) + ", " + c.name);
      EXPECT_EQ(draw(c, tiled, path), draw(c, flat, path));
    }
}

// Tiles packed away (from the start, or idle) hand their memory back and draw as before once a quad
// marks them again; a tile that would not pack well stays as it is.
TEST(SoftwareRaster, TilesPackedAwayDrawAsBefore) {
  struct Case {
    const char* name;
    Image picture;
    bool packs;
  };
  const Case cases[] = {{"flat blocks", blockPicture(300, 270), true}, {"texels changing everywhere", testPicture(300, 270), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TextureData flat = TextureData::fromImage(c.picture);
    TextureData tiled = TextureData::fromImage(c.picture, true);
    const QuadCase whole{"rotated", rotated({48, 41}, {60, 55}, 0.4f), {}, {1, 1, 1, 1}, {0, 0, 97, 83}};
    // Made packed where it packs well; frame 10 draws from the whole texture, frame 45 from the top
    // left tile only.
    const int others = tiled.tilesAcross * tiled.tilesDown - 1;
    if (c.packs)
      EXPECT_EQ(tiled.packedTiles(), others + 1);
    else
      EXPECT_LT(tiled.packedTiles(), others / 2);
    tiled.markDrawn(0, 300, 0, 270, 10);
    EXPECT_EQ(tiled.packedTiles(), 0);
    EXPECT_EQ(tiled.packIdle(5, 100), 0) << "nothing idle yet";
    tiled.markDrawn(0, 60, 0, 60, 45);
    const std::int64_t before = tiled.residentBytes();
    EXPECT_EQ(tiled.packIdle(40, 3), 3) << "no more than asked";
    tiled.packIdle(40, 100);
    if (c.packs) {
      EXPECT_EQ(tiled.packedTiles(), others);
      EXPECT_LT(tiled.residentBytes(), before / 2);
    } else {
      // Only the tiles past the picture's edges, mostly clear, pack.
      EXPECT_LT(tiled.packedTiles(), others / 2);
      EXPECT_GT(tiled.residentBytes(), before / 2);
    }
    EXPECT_EQ(*tiled.at(20, 20), *flat.at(20, 20));
    tiled.markDrawn(0, 300, 0, 270, 51);
    EXPECT_EQ(tiled.packedTiles(), 0);
    for (Path path : widePaths()) EXPECT_EQ(draw(whole, tiled, path), draw(whole, flat, path)) << nameOf(path);
    EXPECT_EQ(draw(whole, tiled, Path::Scalar), draw(whole, flat, Path::Scalar));
  }
}

// Through the back-end, a large texture (kept in tiles, packed away where the screen is not) draws
// every quad as the whole texture would, frame after frame, while the screen moves over it and the
// tiles it left are packed again.
TEST(SoftwareRaster, TheBackEndUnpacksTheTilesEachQuadReads) {
  constexpr int kW = 160, kH = 120;
  const Image picture = blockPicture(700, 520);
  const TextureData flat = TextureData::fromImage(picture);
  SoftwareBackend backend(kW, kH, 2);
  const std::unique_ptr<Texture> texture = backend.createTexture(picture);
  ASSERT_NE(texture, nullptr);
  const Color tint{1, 1, 1, 1};
  struct Step {
    const char* name;
    QuadCorners corners;
    TexCoords uv;
  };
  const Step steps[] = {
      {"upright at 1:1, its top left on screen", {{-20, -30}, {680, -30}, {-20, 490}}, {}},
      {"moved on by most of a screen", {{-400.5f, -30.25f}, {299.5f, -30.25f}, {-400.5f, 489.75f}}, {}},
      {"scaled down whole", {{10, 5}, {150, 5}, {10, 109}}, {}},
      {"turned, larger than the screen", rotated({80, 60}, {400, 300}, 0.7f), {}},
      {"a crop from the far corner, mirrored", {{5, 5}, {155, 5}, {5, 115}}, {0.98f, 0.8f, 0.7f, 0.99f}},
      {"mostly off the screen", {{150, 100}, {850, 100}, {150, 620}}, {}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    for (int frame = 0; frame < 2 * SoftwareBackend::kTileIdleFrames; ++frame) {
      backend.clear({0, 0, 0, 1});
      backend.drawQuad(texture.get(), step.corners, step.uv, tint);
      backend.endFrame();
      backend.releaseIdle(*texture);
    }
    std::vector<std::uint32_t> expected(kW * kH, 0xff000000u);
    QuadSetup q;
    if (setupQuad(step.corners, step.uv, flat.width, flat.height, {0, 0, kW, kH}, q))
      textureQuadRows({expected.data(), kW, kH}, 0, kH, q, flat, Tint::of(tint));
    const std::vector<std::uint32_t> drawn(backend.data(), backend.data() + kW * kH);
    EXPECT_EQ(drawn, expected);
  }
  EXPECT_LT(texture->bytes(), std::int64_t{700} * 520 * 4 / 2) << "the tiles away from the screen stay packed";
}

// A large texture made from a picture drawn a band at a time, taking each band as it comes, is the
// texture cut from the whole picture: packed alike and drawing alike. Bands are asked for in order,
// once each, and the rows the tiles were made from are clear again by the time the next band is drawn.
TEST(SoftwareRaster, ATextureMadeBandByBandIsTheOneCutFromTheWholePicture) {
  constexpr int kW = 160, kH = 120;
  struct Size {
    int w, h;
  } sizes[] = {{700, 520}, {520, 512}, {2048, 130}};  // ragged tiles; rows a whole tile row; one row over
  for (const Size& size : sizes) {
    SCOPED_TRACE(testing::Message() << size.w << "x" << size.h);
    ASSERT_GE(std::int64_t{size.w} * size.h, SoftwareBackend::kTiledTexels);
    const Image picture = blockPicture(size.w, size.h);
    SoftwareBackend backend(kW, kH, 2);
    int next = 0;
    bool clearAbove = true;
    const std::unique_ptr<Texture> banded =
        backend.createTextureInRows(size.w, size.h, [&](int rowBegin, int rowEnd, Image& image) {
          ASSERT_EQ(rowBegin, next) << "bands in order, none twice";
          ASSERT_GT(rowEnd, rowBegin);
          // The next row of tiles starts one row above this band; what lies above that is done with.
          for (int y = 0; y + 1 < rowBegin; ++y)
            for (int x = 0; x < size.w; x += 7) clearAbove = clearAbove && image.pixel(x, y) == Rgba8{};
          for (int y = rowBegin; y < rowEnd; ++y)
            std::memcpy(image.data() + std::size_t(y) * image.pitch(), picture.data() + std::size_t(y) * picture.pitch(),
                        std::size_t(picture.pitch()));
          next = rowEnd;
        });
    EXPECT_EQ(next, size.h) << "every row drawn";
    EXPECT_TRUE(clearAbove);
    const std::unique_ptr<Texture> whole = backend.createTexture(picture);
    ASSERT_NE(banded, nullptr);
    EXPECT_EQ(banded->bytes(), whole->bytes()) << "the same tiles packed away";
    const QuadCorners quads[] = {{{-20, -30}, {size.w - 20.f, -30}, {-20, size.h - 30.f}},
                                 {{10, 5}, {150, 5}, {10, 109}},
                                 rotated({80, 60}, {size.w * 0.3f, size.h * 0.3f}, 0.7f)};
    for (const QuadCorners& corners : quads) {
      std::vector<std::uint32_t> drawn[2];
      for (int i = 0; i < 2; ++i) {
        backend.clear({0, 0, 0, 1});
        backend.drawQuad(i == 0 ? banded.get() : whole.get(), corners, {}, {1, 1, 1, 1});
        backend.endFrame();
        drawn[i].assign(backend.data(), backend.data() + kW * kH);
      }
      EXPECT_EQ(drawn[0], drawn[1]);
    }
  }
}

// Solid fills: rectangles (whole, translucent, reaching past the screen's edges) and anti-aliased
// parallelograms (turned, thin, translucent, smaller than a pixel).
TEST(SoftwareRaster, WideFillsMatchOnePixelFills) {
  constexpr int kW = 97, kH = 83;
  struct FillCase {
    const char* name;
    bool rect;
    PixelRect area;         // for a rectangle
    QuadCorners corners;    // for a parallelogram
    Color colour;
  };
  const Color opaque{0.2f, 0.7f, 0.4f, 1}, translucent{0.9f, 0.5f, 0.1f, 0.37f};
  const FillCase cases[] = {
      {"opaque rectangle", true, {5, 6, 61, 40}, {}, opaque},
      {"translucent rectangle", true, {3, 9, 70, 31}, {}, translucent},
      {"rectangle past the edges", true, {-10, -4, 130, 20}, {}, translucent},
      {"narrow rectangle", true, {90, 0, 3, 83}, {}, translucent},
      {"upright parallelogram", false, {}, {{10.3f, 5.6f}, {77.8f, 5.6f}, {10.3f, 44.2f}}, opaque},
      {"turned parallelogram", false, {}, rotated({48, 41}, {33, 21}, 0.7f), translucent},
      {"thin line", false, {}, rotated({50, 40}, {40, 0.6f}, -0.4f), opaque},
      {"sheared, partly off screen", false, {}, {{60, -8}, {120, 10}, {40, 50}}, translucent},
      {"smaller than a pixel", false, {}, rotated({20.4f, 30.7f}, {0.3f, 0.4f}, 0.2f), opaque},
  };
  auto draw = [&](const FillCase& c, Path path) {
    std::vector<std::uint32_t> pixels(kW * kH);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xff000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
    setPath(path);
    const Target target{pixels.data(), kW, kH};
    if (c.rect) {
      fillRectRows(target, 0, kH, c.area, premultiply(c.colour));
    } else {
      QuadSetup q;
      if (setupQuad(c.corners, {}, 0, 1, {0, 0, kW, kH}, q)) fillQuadRows(target, 0, kH, q, premultiply(c.colour));
    }
    setPath(fastestPath());
    return pixels;
  };
  for (Path path : widePaths())
    for (const FillCase& c : cases) {
      SCOPED_TRACE(std::string(nameOf(path)) + ", " + c.name);
      const FillCase nothing{c.name, true, {}, {}, c.colour};
      std::vector<std::uint32_t> wide = draw(c, path), scalar = draw(c, Path::Scalar), untouched = draw(nothing, Path::Scalar);
      int differing = 0, drawn = 0;
      for (std::size_t i = 0; i < wide.size(); ++i) differing += wide[i] != scalar[i], drawn += scalar[i] != untouched[i];
      EXPECT_EQ(differing, 0);
      EXPECT_GT(drawn, 0);
    }
}

}  // namespace
}  // namespace mopo::raster
