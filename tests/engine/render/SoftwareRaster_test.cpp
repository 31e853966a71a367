// The wide loops of the raster (four pixels with SSE2, eight with AVX2, sixteen with AVX-512) against
// the one-pixel loops: every pixel must come out the same.
#include <gtest/gtest.h>

#include <algorithm>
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
  for (Path p : {Path::Sse2, Path::Avx2, Path::Avx512}) {
    setPath(p);
    if (currentPath() == p) paths.push_back(p);
  }
  setPath(fastestPath());
  return paths;
}

const char* nameOf(Path p) {
  return p == Path::Avx512 ? "AVX-512" : p == Path::Avx2 ? "AVX2" : p == Path::Sse2 ? "SSE2" : "one pixel";
}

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

// What a texture finds from its image's alpha: the box of its visible texels and, on every row, the
// first of its longest runs of opaque texels, against a plain count, on rows of runs of every length
// and parity (and clear rows, and a picture too small to keep runs).
TEST(SoftwareRaster, TexturesFindTheirVisibleBoxAndOpaqueRuns) {
  constexpr int kW = 203, kH = 90;
  Image image(kW, kH);
  std::uint32_t seed = 12345;
  for (int y = 10; y < kH - 7; ++y)
    for (int x = 0; x < kW;) {
      seed = seed * 1103515245u + 12345u;
      const int length = 1 + static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(y % 3 == 0 ? 60 : 9));
      const auto a = static_cast<std::uint8_t>(x < 3 || x > kW - 5 ? 0 : (seed >> 8) % 3 == 0 ? 255 : (seed >> 8) % 3 == 1 ? 0 : 90);
      for (int i = 0; i < length && x < kW; ++i, ++x) image.setPixel(x, y, Rgba8{10, 20, 30, a});
    }
  const TextureData texture = TextureData::fromImage(image);
  int x0 = kW, x1 = 0, y0 = kH, y1 = 0;
  for (int y = 0; y < kH; ++y) {
    int best = 0, from = 0, run = 0;
    for (int x = 0; x < kW; ++x) {
      const std::uint8_t a = image.pixel(x, y).a;
      if (a) x0 = std::min(x0, x), x1 = std::max(x1, x + 1), y0 = std::min(y0, y), y1 = y + 1;
      run = a == 255 ? run + 1 : 0;
      if (run > best) best = run, from = x + 1 - run;
    }
    SCOPED_TRACE("row " + std::to_string(y));
    ASSERT_EQ(texture.opaqueRuns.size(), std::size_t{kH} * 2);
    EXPECT_EQ(texture.opaqueRuns[static_cast<std::size_t>(y) * 2 + 1] - texture.opaqueRuns[static_cast<std::size_t>(y) * 2], best);
    if (best > 0) {
      EXPECT_EQ(texture.opaqueRuns[static_cast<std::size_t>(y) * 2], from);
    }
  }
  EXPECT_EQ(texture.contentX0, x0);
  EXPECT_EQ(texture.contentX1, x1);
  EXPECT_EQ(texture.contentY0, y0);
  EXPECT_EQ(texture.contentY1, y1);
  EXPECT_TRUE(TextureData::fromImage(Image(40, 40)).opaqueRuns.empty()) << "too small to hide much";
}

// A picture visible only in a block away from its edges, inside a clear margin.
Image marginPicture(int w, int h) {
  const Image inner = testPicture(w / 2, h / 3);
  Image image(w, h);
  for (int y = 0; y < inner.height(); ++y)
    for (int x = 0; x < inner.width(); ++x) image.setPixel(x + w / 4, y + h / 2, inner.pixel(x, y));
  return image;
}

// Rows are drawn only where taps can reach the visible part of a texture; that must never lose a
// pixel, on any path: the same texture with its visible part unknown draws the same, wherever the
// quad and its crop lie against that part (sub-pixel offsets, crops cutting into it or lying beside it).
TEST(SoftwareRaster, SpansHeldToTheVisiblePartLoseNoPixel) {
  const TextureData texture = TextureData::fromImage(marginPicture(40, 36));
  ASSERT_EQ(texture.contentX0, 10);
  ASSERT_EQ(texture.contentX1, 30);
  ASSERT_EQ(texture.contentY0, 18);
  ASSERT_EQ(texture.contentY1, 30);
  TextureData unknown = TextureData::fromImage(marginPicture(40, 36));
  unknown.contentX0 = unknown.contentY0 = -TextureData::kUnknownContent;
  unknown.contentX1 = unknown.contentY1 = TextureData::kUnknownContent;
  const PixelRect full{0, 0, 97, 83};
  const Color plain{1, 1, 1, 1}, tinted{0.9f, 0.3f, 0.6f, 0.8f};
  const QuadCase cases[] = {
      {"scaled up at a sub-pixel offset", {{3.37f, -20.81f}, {93.63f, -20.81f}, {3.37f, 80.19f}}, {}, plain, full},
      {"scaled down", {{30.2f, 20.9f}, {55.7f, 20.9f}, {30.2f, 44.1f}}, {}, tinted, full},
      {"rotated", rotated({48, 20}, {60, 55}, 0.6f), {}, plain, full},
      {"rotated steeply, tinted", rotated({40, 30}, {70, 60}, 2.2f), {}, tinted, full},
      {"mirrored", {{90, 2}, {5, 9}, {95, 80}}, {1, 0, 0, 1}, plain, full},
      {"crop cutting into the visible part", rotated({48, 41}, {40, 35}, -0.4f), {0.3f, 0.55f, 0.7f, 0.8f}, plain, full},
      {"crop just beside the visible part", {{2.4f, 3.3f}, {90.1f, 3.3f}, {2.4f, 79.6f}}, {0.05f, 0.5f, 0.24f, 0.9f}, plain, full},
      {"crop ending at its edge", rotated({50, 40}, {45, 38}, 0.2f), {0.25f, 0.3f, 0.75f, 0.5f}, tinted, full},
  };
  std::vector<Path> paths = widePaths();
  paths.push_back(Path::Scalar);
  for (Path path : paths)
    for (const QuadCase& c : cases) {
      SCOPED_TRACE(std::string(nameOf(path)) + ", " + c.name);
      EXPECT_EQ(draw(c, texture, path), draw(c, unknown, path));
    }
  const TextureData clear = TextureData::fromImage(Image(20, 20));
  EXPECT_EQ(clear.contentX0, clear.contentX1) << "a clear texture has nothing visible";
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

// Ground as the tracks have it: opaque below an uneven top edge, with a translucent band and a clear
// hole in it.
Image groundPicture(int w, int h) {
  Image image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int top = h / 3 + static_cast<int>(std::lround(20 * std::sin(x * 0.05)));
      const bool hole = x > w / 2 && x < w / 2 + 40 && y > h * 2 / 3 && y < h * 2 / 3 + 30;
      auto a = static_cast<std::uint8_t>(y < top || hole ? 0 : y < top + 3 ? 140 : x % 97 == 5 ? 200 : 255);
      image.setPixel(x, y, Rgba8{static_cast<std::uint8_t>(x * 255 / w), static_cast<std::uint8_t>(y * 255 / h), 60, a});
    }
  return image;
}

// A frame of layers, the back ones partly hidden by opaque ones in front, must come out exactly as
// drawing every layer whole, one after another, does: skipping what is hidden may lose no pixel that
// shows, whatever the scale, offset, crop, tint or clip of the layer in front.
TEST(SoftwareRaster, LayersHiddenByOpaqueOnesDrawAsIfDrawnWhole) {
  constexpr int kW = 160, kH = 120;
  const Image pictures[] = {testPicture(90, 70), groundPicture(600, 450), blockPicture(61, 47)};
  struct Layer {
    int picture;
    QuadCorners corners;
    TexCoords uv;
    Color tint;
    PixelRect clip;
  };
  const PixelRect full{0, 0, kW, kH};
  const Color plain{1, 1, 1, 1}, coloured{0.6f, 0.8f, 0.9f, 1}, faded{1, 1, 1, 0.7f};
  const Layer sky{0, {{-3.3f, -2.6f}, {163.3f, -2.6f}, {-3.3f, 122.6f}}, {}, plain, full};
  const Layer turned{2, rotated({80, 70}, {50, 35}, 0.5f), {}, plain, full};
  struct Case {
    const char* name;
    std::vector<Layer> layers;
  };
  const Case cases[] = {
      {"ground over the sky, scaled down at a sub-pixel offset", {sky, {1, {{-10.4f, 5.7f}, {170.2f, 5.7f}, {-10.4f, 141.1f}}, {}, plain, full}}},
      {"ground scaled up, colour tinted", {sky, turned, {1, {{-200.5f, -60.25f}, {700.5f, -60.25f}, {-200.5f, 615.5f}}, {}, coloured, full}}},
      {"a see-through layer hides nothing", {sky, {1, {{0, 0}, {160, 0}, {0, 120}}, {}, faded, full}}},
      {"a mirrored crop of the ground", {sky, turned, {1, {{2.5f, 10}, {158.5f, 10}, {2.5f, 118}}, {0.9f, 0.2f, 0.3f, 1}, plain, full}}},
      {"two grounds side by side, a sprite after them",
       {sky, {1, {{-40, 20}, {90.3f, 20}, {-40, 120}}, {}, plain, full}, {1, {{85.6f, 30}, {230, 30}, {85.6f, 130}}, {}, coloured, full},
        turned}},
      {"ground clipped to a box", {sky, turned, {1, {{-5, 0}, {165, 0}, {-5, 125}}, {}, plain, {30, 25, 90, 70}}}},
      {"ground squeezed to a strip", {sky, {1, {{0, 40}, {160, 40}, {0, 47.5f}}, {}, plain, full}}},
  };
  std::vector<Path> paths = widePaths();
  paths.push_back(Path::Scalar);
  for (Path path : paths)
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(nameOf(path)) + ", " + c.name);
      setPath(path);
      SoftwareBackend backend(kW, kH, 2);
      std::vector<std::unique_ptr<Texture>> textures;
      for (const Image& picture : pictures) textures.push_back(backend.createTexture(picture));
      backend.clear({0, 0, 0, 1});
      std::vector<std::uint32_t> expected(kW * kH);
      const Target target{expected.data(), kW, kH};
      clearRows(target, 0, kH, premultiply({0, 0, 0, 1}));
      for (const Layer& layer : c.layers) {
        backend.setClip(&layer.clip);
        backend.drawQuad(textures[static_cast<std::size_t>(layer.picture)].get(), layer.corners, layer.uv, layer.tint);
        const TextureData texture = TextureData::fromImage(pictures[layer.picture]);
        QuadSetup q;
        if (setupQuad(layer.corners, layer.uv, texture.width, texture.height, layer.clip, q))
          textureQuadRows(target, 0, kH, q, texture, Tint::of(layer.tint));
      }
      backend.endFrame();
      setPath(fastestPath());
      EXPECT_EQ(std::vector<std::uint32_t>(backend.data(), backend.data() + kW * kH), expected);
    }
  // The ground in front of the sky does hide some of it, so the skipping above was really taken.
  const TextureData ground = TextureData::fromImage(pictures[1]);
  QuadSetup q;
  ASSERT_TRUE(setupQuad(cases[0].layers[1].corners, {}, ground.width, ground.height, full, q));
  EXPECT_FALSE(opaqueColumns(q, ground, Tint::of(plain), 80).empty());
  EXPECT_TRUE(opaqueColumns(q, ground, Tint::of(faded), 80).empty());
  EXPECT_TRUE(opaqueColumns(q, ground, Tint::of(plain), 10).empty()) << "above the ground's edge";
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
