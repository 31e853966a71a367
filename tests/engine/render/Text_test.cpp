// Text layout and the text texture cache, with the system DejaVu fonts.
#include <gtest/gtest.h>

#include <SDL2/SDL_ttf.h>

#include <cmath>
#include <string>
#include <utility>

#include "engine/render/Fonts.h"
#include "engine/render/NullDrawContext.h"
#include "engine/render/SoftwareBackend.h"
#include "engine/render/TextCache.h"
#include "engine/render/TextImage.h"

namespace mopo {
namespace {

// The horizontal span of visible pixels of an image row band.
struct Span {
  int minX = 1 << 30, maxX = -1;
};
Span visibleSpan(const Image& image, int y0, int y1) {
  Span s;
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y).a > 128) s.minX = std::min(s.minX, x), s.maxX = std::max(s.maxX, x);
  return s;
}

TEST(TextImageTest, LinesStackAndAlignWithinTheBlock) {
  Fonts fonts;
  ASSERT_TRUE(fonts.available());
  TextRaster raster{40, false, false, HAlign::Left};
  Vec2 one = measureTextPixels(fonts, "Wide line here", raster);
  Vec2 two = measureTextPixels(fonts, "Wide line here\nab", raster);
  EXPECT_GT(one.x, 100);
  EXPECT_FLOAT_EQ(two.x, one.x);
  EXPECT_GT(two.y, one.y * 1.8f);

  // The short second line sits at the left, centre or right of the block.
  struct Case {
    HAlign align;
    float expectedCentre;  // as a fraction of the block width
  };
  for (Case c : {Case{HAlign::Left, 0.07f}, Case{HAlign::Center, 0.5f}, Case{HAlign::Right, 0.93f}}) {
    raster.align = c.align;
    Image image = renderTextImage(fonts, "Wide line here\nab", raster);
    ASSERT_EQ(image.width(), static_cast<int>(two.x));
    Span second = visibleSpan(image, image.height() / 2 + 4, image.height());
    float centre = (second.minX + second.maxX) * 0.5f / static_cast<float>(image.width());
    EXPECT_NEAR(centre, c.expectedCentre, 0.06f) << static_cast<int>(c.align);
  }
}

// Fonts open at many sizes are closed the longest unused first: a size in steady use (a ride's HUD)
// stays open however many others a scene's start asked for.
TEST(TextImageTest, FontsInSteadyUseStayOpenWhileOthersClose) {
  Fonts fonts;
  ASSERT_TRUE(fonts.available());
  TTF_Font* steady = fonts.font(30, true);
  ASSERT_NE(steady, nullptr);
  for (int size = 10; size < 70; ++size) {
    fonts.font(size, false);
    ASSERT_EQ(fonts.font(30, true), steady);
    fonts.trim();
  }
  EXPECT_EQ(fonts.font(30, true), steady) << "never closed";
  // One closed and opened again still draws.
  EXPECT_FALSE(renderTextImage(fonts, "12", {10, false, false, HAlign::Left}).empty());
}

TEST(TextImageTest, GlyphsAreWhiteAndTheOutlineDark) {
  Fonts fonts;
  Image plain = renderTextImage(fonts, "O", {48, true, false, HAlign::Left});
  Image outlined = renderTextImage(fonts, "O", {48, true, true, HAlign::Left});
  EXPECT_EQ(outlined.width(), plain.width() + 2 * outlinePixels(48));
  bool white = false, dark = false;
  for (int y = 0; y < outlined.height(); ++y)
    for (int x = 0; x < outlined.width(); ++x) {
      Rgba8 p = outlined.pixel(x, y);
      if (p.a == 255 && p.r > 240) white = true;
      if (p.a == 255 && p.r < 16) dark = true;
    }
  EXPECT_TRUE(white);
  EXPECT_TRUE(dark);
  EXPECT_TRUE(renderTextImage(fonts, "", {48}).empty());
  EXPECT_TRUE(renderTextImage(fonts, "\n", {48}).empty());
}

// Alpha of SDL_ttf's own drawing of `text` in `font`, white, for comparing against ours.
Image ttfAlpha(TTF_Font* font, const char* text) {
  SDL_Surface* s = TTF_RenderUTF8_Blended(font, text, SDL_Color{255, 255, 255, 255});
  SDL_Surface* rgba = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
  Image out;
  if (rgba) {
    out = Image(rgba->w, rgba->h);
    for (int y = 0; y < rgba->h; ++y)
      for (int x = 0; x < rgba->w; ++x)
        out.setPixel(x, y, {0, 0, 0, static_cast<const std::uint8_t*>(rgba->pixels)[y * rgba->pitch + x * 4 + 3]});
    SDL_FreeSurface(rgba);
  }
  if (s) SDL_FreeSurface(s);
  return out;
}

// An underscore sits at the bottom of the font's descent, and at some sizes SDL_ttf draws it a row
// below the font's height: a block only as tall as the font lost it, and "Mo_Rider" read "Mo Rider".
// Every pixel SDL_ttf draws must reach the block, plain and under the outline, at every size.
TEST(TextImageTest, NothingBelowTheLineIsCutOff) {
  Fonts fonts;
  ASSERT_TRUE(fonts.available());
  const char* text = "Mo_Rider";
  for (bool bold : {false, true})
    for (bool outline : {false, true})
      for (int px = 8; px <= 64; ++px) {
        TextRaster raster{px, bold, outline, HAlign::Left};
        Image image = renderTextImage(fonts, text, raster);
        Vec2 measured = measureTextPixels(fonts, text, raster);
        ASSERT_EQ(measured.y, static_cast<float>(image.height())) << px;
        // The plain glyphs are drawn inside the outline; the stroke from the block's corner.
        int margin = outline ? outlinePixels(px) : 0;
        Image plain = ttfAlpha(fonts.font(px, bold), text);
        Image stroke = outline ? ttfAlpha(fonts.font(px, bold, margin), text) : Image();
        int lost = 0;
        for (int y = 0; y < plain.height(); ++y)
          for (int x = 0; x < plain.width(); ++x)
            if (image.pixel(x + margin, y + margin).a < plain.pixel(x, y).a) ++lost;
        for (int y = 0; y < stroke.height(); ++y)
          for (int x = 0; x < stroke.width(); ++x)
            if (image.pixel(x, y).a < stroke.pixel(x, y).a) ++lost;
        EXPECT_EQ(lost, 0) << "size " << px << (bold ? " bold" : "") << (outline ? " outlined" : "");
      }
}

// Straight-alpha "over" in float maths, rounded to the nearest: how text pixels have always been made.
Rgba8 floatOver(Rgba8 s, Rgba8 d) {
  if (s.a == 0) return d;
  float sa = s.a / 255.f, da = d.a / 255.f;
  float oa = sa + da * (1.f - sa);
  auto mix = [&](std::uint8_t sc, std::uint8_t dc) {
    return static_cast<std::uint8_t>(std::lround((sc * sa + dc * da * (1.f - sa)) / oa));
  };
  return {mix(s.r, d.r), mix(s.g, d.g), mix(s.b, d.b), static_cast<std::uint8_t>(std::lround(oa * 255.f))};
}

// The short cuts (nothing under the source, an opaque source, an opaque destination) must give the
// very bytes of the float maths, for every alpha and colour they take.
TEST(TextImageTest, OverIsTheFloatMathsForEveryAlphaAndColour) {
  const auto u = [](int v) { return static_cast<std::uint8_t>(v); };
  int wrong = 0;
  auto check = [&](Rgba8 s, Rgba8 d) { wrong += !(straightOver(s, d) == floatOver(s, d)); };
  for (int a = 0; a < 256; ++a)
    for (int c = 0; c < 256; ++c) {
      for (int k = 0; k < 256; ++k) {
        check({u(c), u(255 - c), u(k), u(a)}, {u(k), u(c), u(255 - k), 0});    // over a clear pixel
        check({u(c), u(k), u(255 - c), u(a)}, {u(k), u(255 - k), u(c), 255});  // over an opaque one
        check({u(c), u(k), u(c), 255}, {u(k), u(c), u(255 - k), u(a)});        // opaque over anything
      }
      // The rest, source alpha a over destination alpha c, in the colours outlined text has.
      for (auto [sc, dc] : {std::pair{255, 0}, std::pair{0, 255}, std::pair{200, 30}})
        check({u(sc), u(sc), u(sc), u(a)}, {u(dc), u(dc), u(dc), u(c)});
    }
  EXPECT_EQ(wrong, 0);
}

// Every line drawn by SDL_ttf, converted to RGBA and laid over the image pixel by pixel in float maths.
void floatCompositeOver(Image& dst, TTF_Font* font, const std::string& line, SDL_Color colour, int x, int y) {
  SDL_Surface* s = TTF_RenderUTF8_Blended(font, line.c_str(), colour);
  SDL_Surface* rgba = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
  ASSERT_NE(rgba, nullptr);
  for (int sy = 0; sy < rgba->h; ++sy)
    for (int sx = 0; sx < rgba->w; ++sx) {
      const std::uint8_t* p = static_cast<const std::uint8_t*>(rgba->pixels) + sy * rgba->pitch + sx * 4;
      if (p[3] == 0) continue;
      dst.setPixel(x + sx, y + sy, floatOver({p[0], p[1], p[2], p[3]}, dst.pixel(x + sx, y + sy)));
    }
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(s);
}

// The rendered block, byte for byte, against SDL_ttf's lines laid over each other the slow way.
TEST(TextImageTest, RenderedPixelsMatchTheLinesLaidOverInFloatMaths) {
  Fonts fonts;
  ASSERT_TRUE(fonts.available());
  struct Case {
    const char* text;
    TextRaster raster;
  };
  for (const Case& c : {Case{"1234.5 m", {48, true, true, HAlign::Left}}, Case{"x2", {13, false, true, HAlign::Left}},
                        Case{"Mo_Rider", {30, false, false, HAlign::Left}}, Case{"Wgy", {64, false, true, HAlign::Left}}}) {
    Image image = renderTextImage(fonts, c.text, c.raster);
    ASSERT_FALSE(image.empty()) << c.text;
    Image expected(image.width(), image.height());
    const int outline = c.raster.outline ? outlinePixels(c.raster.pixelSize) : 0;
    if (outline > 0)
      floatCompositeOver(expected, fonts.font(c.raster.pixelSize, c.raster.bold, outline), c.text, {0, 0, 0, 255}, 0, 0);
    floatCompositeOver(expected, fonts.font(c.raster.pixelSize, c.raster.bold), c.text, {255, 255, 255, 255}, outline,
                       outline);
    int differing = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) differing += !(image.pixel(x, y) == expected.pixel(x, y));
    EXPECT_EQ(differing, 0) << c.text << " at " << c.raster.pixelSize;
  }
}

class TextCacheTest : public ::testing::Test {
 protected:
  SoftwareBackend backend{64, 64, 1};
  Fonts fonts;
};

TEST_F(TextCacheTest, HitsReuseAndTheLeastRecentlyUsedGoesFirst) {
  TextCache cache(backend, fonts, 2);
  TextRaster r{20};
  EXPECT_NE(cache.get("one", r), nullptr);
  cache.get("two", r);
  cache.get("one", r);  // hit: "two" is now the oldest
  EXPECT_EQ(cache.renders(), 2);
  cache.get("three", r);
  EXPECT_EQ(cache.size(), 2u);
  cache.get("one", r);
  EXPECT_EQ(cache.renders(), 3);
  cache.get("two", r);
  EXPECT_EQ(cache.renders(), 4);
}

TEST_F(TextCacheTest, OverItsBytesOnlyTextsOfEarlierFramesGo) {
  const TextRaster r{20};
  // Room for the two texts the second frame ends with.
  const std::int64_t budget = [&] {
    TextCache probe(backend, fonts);
    probe.get("12", r);
    probe.get("13", r);
    return probe.bytes();
  }();
  ASSERT_GT(budget, 0);
  TextCache cache(backend, fonts, TextCache::kDefaultCapacity, budget);
  // One frame's texts all stay, over the budget or not: none is rendered twice in a frame.
  for (const char* text : {"10", "11", "12"}) cache.get(text, r);
  EXPECT_EQ(cache.size(), 3u);
  cache.get("10", r);
  EXPECT_EQ(cache.renders(), 3);
  cache.endFrame();
  // The next frame keeps what it draws and lets the oldest of the rest go.
  cache.get("12", r);
  cache.get("13", r);
  EXPECT_EQ(cache.size(), 2u);
  EXPECT_EQ(cache.bytes(), budget);
  EXPECT_TRUE(cache.has("12", r));
  EXPECT_TRUE(cache.has("13", r));
  EXPECT_FALSE(cache.has("10", r));
  EXPECT_FALSE(cache.has("11", r));
}

TEST_F(TextCacheTest, SizeAndStyleAreSeparateEntries) {
  TextCache cache(backend, fonts);
  int smallWidth = cache.get("Go", {20})->width();
  EXPECT_GT(cache.get("Go", {40})->width(), smallWidth * 1.7);
  cache.get("Go", {20, true});
  cache.get("Go", {20, false, true});
  cache.get("Go", {20, false, false, HAlign::Right});  // alignment does not matter for one line
  EXPECT_EQ(cache.renders(), 4);
}

TEST(NullDrawContextTest, CountsAndEstimates) {
  NullDrawContext context(DrawPass::Ui);
  context.drawPicture({}, {}, {1, 1}, {});
  context.drawText("x", {}, {}, {});
  context.pushClip({});
  EXPECT_EQ(context.counts().pictures, 1);
  EXPECT_EQ(context.counts().texts, 1);
  EXPECT_EQ(context.counts().clipDepth, 1);
  EXPECT_EQ(estimateTextSize("ab\nhé!", 10), (Vec2{18, 24}));
}

}  // namespace
}  // namespace mopo
