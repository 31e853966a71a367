#include "engine/render/TextImage.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/render/Fonts.h"

namespace mopo {
namespace {

std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find('\n', start);
    lines.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

struct LineSize {
  int width = 0, height = 0;
};

// What SDL_ttf draws the line on: its surface can be taller than the font's height when a glyph
// reaches below the descent (an underscore at some sizes).
LineSize lineSize(TTF_Font* font, const std::string& line) {
  int w = 0, h = 0;
  if (!font || line.empty() || TTF_SizeUTF8(font, line.c_str(), &w, &h) != 0) return {};
  return {w, h};
}

struct Layout {
  std::vector<std::string> lines;
  std::vector<int> widths;
  int widest = 0;
  int outline = 0;
  int lineSkip = 0;
  int width = 0, height = 0;
};

// `stroke` is the outlined face when the text has an outline. The block is tall enough for every
// line's surface, plain and stroked, so nothing that reaches below the line is cut off.
Layout layOut(TTF_Font* font, TTF_Font* stroke, std::string_view text, const TextRaster& raster) {
  Layout l;
  l.lines = splitLines(text);
  l.outline = raster.outline ? outlinePixels(raster.pixelSize) : 0;
  l.lineSkip = TTF_FontLineSkip(font);
  const int fontHeight = TTF_FontHeight(font);
  for (std::size_t i = 0; i < l.lines.size(); ++i) {
    LineSize plain = lineSize(font, l.lines[i]);
    l.widths.push_back(plain.width);
    l.widest = std::max(l.widest, plain.width);
    int top = l.outline + static_cast<int>(i) * l.lineSkip;
    int bottom = top + std::max(fontHeight, plain.height) + l.outline;
    if (stroke) bottom = std::max(bottom, top - l.outline + lineSize(stroke, l.lines[i]).height);
    l.height = std::max(l.height, bottom);
  }
  l.width = l.widest + 2 * l.outline;
  return l;
}

// SDL_ttf's blended lines are ARGB8888: read as is, without a converted copy of every line.
constexpr Uint32 kTtfFormat = SDL_PIXELFORMAT_ARGB8888;

// Straight-alpha "over" of a TTF surface onto the image, with the surface's top-left at (x, y).
void compositeOver(Image& dst, SDL_Surface* src, int x, int y) {
  SDL_Surface* own = src->format->format == kTtfFormat ? nullptr : SDL_ConvertSurfaceFormat(src, kTtfFormat, 0);
  SDL_Surface* argb = own ? own : src;
  if (argb->format->format != kTtfFormat) return;
  SDL_LockSurface(argb);
  // Only the part of the surface that lands on the image.
  const int sx0 = std::max(0, -x), sx1 = std::min(argb->w, dst.width() - x);
  const int sy0 = std::max(0, -y), sy1 = std::min(argb->h, dst.height() - y);
  for (int sy = sy0; sy < sy1; ++sy) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const std::uint8_t*>(argb->pixels) + sy * argb->pitch);
    std::uint8_t* out = dst.data() + (y + sy) * dst.pitch() + (x + sx0) * 4;
    for (int sx = sx0; sx < sx1; ++sx, out += 4) {
      const Uint32 p = row[sx];
      const Rgba8 s{static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8), static_cast<std::uint8_t>(p),
                    static_cast<std::uint8_t>(p >> 24)};
      if (s.a == 0) continue;
      const Rgba8 o = straightOver(s, {out[0], out[1], out[2], out[3]});
      out[0] = o.r, out[1] = o.g, out[2] = o.b, out[3] = o.a;
    }
  }
  SDL_UnlockSurface(argb);
  if (own) SDL_FreeSurface(own);
}

void drawLine(Image& image, TTF_Font* font, const std::string& line, SDL_Color color, int x, int y) {
  if (line.empty()) return;
  SDL_Surface* s = TTF_RenderUTF8_Blended(font, line.c_str(), color);
  if (!s) return;
  compositeOver(image, s, x, y);
  SDL_FreeSurface(s);
}

TTF_Font* strokeFont(Fonts& fonts, const TextRaster& raster) {
  return raster.outline ? fonts.font(raster.pixelSize, raster.bold, outlinePixels(raster.pixelSize)) : nullptr;
}

}  // namespace

Rgba8 straightOver(Rgba8 s, Rgba8 d) {
  // Nothing under it, or nothing of what is under it showing through: the source as it is, which is
  // what the float maths below gives there too, only slower.
  if (s.a == 0) return d;
  if (d.a == 0 || s.a == 255) return s;
  // Over an opaque pixel (a glyph's edge on its outline) this integer blend gives the very bytes of
  // the float maths, for every alpha and colour.
  if (d.a == 255) {
    const int sa = s.a, da = 255 - s.a;
    auto mix = [&](std::uint8_t sc, std::uint8_t dc) { return static_cast<std::uint8_t>((sc * sa + dc * da + 127) / 255); };
    return {mix(s.r, d.r), mix(s.g, d.g), mix(s.b, d.b), 255};
  }
  const float sa = s.a / 255.f, da = d.a / 255.f;
  const float oa = sa + da * (1.f - sa);
  auto mix = [&](std::uint8_t sc, std::uint8_t dc) {
    return static_cast<std::uint8_t>(std::lround((sc * sa + dc * da * (1.f - sa)) / oa));
  };
  return {mix(s.r, d.r), mix(s.g, d.g), mix(s.b, d.b), static_cast<std::uint8_t>(std::lround(oa * 255.f))};
}

int outlinePixels(int pixelSize) { return std::max(1, static_cast<int>(std::lround(pixelSize * 0.08f))); }

Vec2 measureTextPixels(Fonts& fonts, std::string_view text, const TextRaster& raster) {
  TTF_Font* font = fonts.font(raster.pixelSize, raster.bold);
  if (!font) return {};
  Layout l = layOut(font, strokeFont(fonts, raster), text, raster);
  return {static_cast<float>(l.widest > 0 ? l.width : 0), static_cast<float>(l.height)};
}

Image renderTextImage(Fonts& fonts, std::string_view text, const TextRaster& raster) {
  fonts.trim();
  TTF_Font* font = fonts.font(raster.pixelSize, raster.bold);
  if (!font) return {};
  TTF_Font* stroke = strokeFont(fonts, raster);
  Layout l = layOut(font, stroke, text, raster);
  if (l.widest <= 0) return {};
  Image image(l.width, l.height);
  for (std::size_t i = 0; i < l.lines.size(); ++i) {
    int slack = l.widest - l.widths[i];
    int x = l.outline + (raster.align == HAlign::Left ? 0 : raster.align == HAlign::Center ? slack / 2 : slack);
    int y = l.outline + static_cast<int>(i) * l.lineSkip;
    // The stroked glyphs are larger by the outline on every side.
    if (stroke) drawLine(image, stroke, l.lines[i], SDL_Color{0, 0, 0, 255}, x - l.outline, y - l.outline);
    drawLine(image, font, l.lines[i], SDL_Color{255, 255, 255, 255}, x, y);
  }
  return image;
}

}  // namespace mopo
