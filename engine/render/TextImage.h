#pragma once
// Lays out and rasterises text: lines split at "\n", each aligned within the widest, white glyphs
// (so a colour can be applied when drawing) over an optional black outline.
#include <string_view>

#include "engine/core/Math.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Image.h"

namespace mopo {

class Fonts;

struct TextRaster {
  int pixelSize = 32;
  bool bold = false;
  bool outline = false;
  HAlign align = HAlign::Center;  // of lines within the block
};

// The outline width, in pixels, for a font of this pixel size.
int outlinePixels(int pixelSize);

// The block's size in pixels, outline included; zero when no font is available.
Vec2 measureTextPixels(Fonts& fonts, std::string_view text, const TextRaster& raster);

// Straight (not premultiplied) alpha `s` over `d`, each channel rounded to the nearest.
Rgba8 straightOver(Rgba8 s, Rgba8 d);

// The block rasterised; empty when there is no font or nothing visible.
Image renderTextImage(Fonts& fonts, std::string_view text, const TextRaster& raster);

}  // namespace mopo
