#pragma once
// The CPU drawing primitives of the software back-end. Pixels are RGBA8 packed little-endian as
// 0xAABBGGRR, the same bytes as Image. The target is opaque; textures are premultiplied with a
// transparent one-texel border, so bilinear sampling fades edges out without bounds checks.
//
// A quad is prepared once (setupQuad) and then drawn a band of rows at a time, so bands can be
// drawn on different threads; a pixel's result never depends on how the rows were split.
#include <cstdint>
#include <vector>

#include "engine/render/Image.h"
#include "engine/render/PageAllocator.h"
#include "engine/render/RenderBackend.h"

namespace mopo::raster {

struct Target {
  std::uint32_t* pixels = nullptr;
  int width = 0, height = 0;  // rows are `width` pixels apart
};

struct TextureData {
  int width = 0, height = 0;
  int stride = 0;                     // width + 2
  std::vector<std::uint32_t, PageAllocator<std::uint32_t>> texels;  // (width + 2) x (height + 2), premultiplied
  const std::uint32_t* at(int x, int y) const { return texels.data() + (y + 1) * stride + (x + 1); }
  static TextureData fromImage(const Image& image);
};

// A colour multiplier in 0..256 per premultiplied channel; `identity` skips the multiply.
struct Tint {
  std::uint32_t r = 256, g = 256, b = 256, a = 256;
  bool identity = true;
  static Tint of(Color c);
};

struct QuadSetup {
  // Pixel centre (x, y) -> quad parameters a, b (0..1 across the quad) and texel coordinates s, t.
  float a0, ax, ay, b0, bx, by;
  float s0, sx, sy, t0, tx, ty;
  float marginA0, marginA1, marginB0, marginB1;  // how far past each edge pixels are drawn, in a and b units
  // Where each row's span starts and ends for one pair of edges: the columns first + slope * yc and
  // last + slope * yc, or, where the parameter does not change along a row, the whole row when
  // first + slope * yc lies within [min, max].
  struct RowLimit {
    float first = 0, last = 0, slope = 0, min = 0, max = 0;
    bool varies = true;
  };
  RowLimit rowA, rowB;
  std::int32_t sMin, sMax, tMin, tMax;           // where bilinear taps may start, 16.16 texels
  float lengthA, lengthB;  // the quad's sides in pixels
  int x0, y0, x1, y1;      // the pixels it may touch, clipped; x1 and y1 exclusive
  bool blit = false;       // upright and 1:1: texels copied without filtering
  int blitDx = 0, blitDy = 0;  // pixel = texel + offset, for a blit
};

// False when nothing of the quad lands inside `clip`.
bool setupQuad(const QuadCorners& corners, const TexCoords& uv, int texWidth, int texHeight, const PixelRect& clip,
               QuadSetup& out);

std::uint32_t premultiply(Color c);

void clearRows(const Target& target, int rowBegin, int rowEnd, std::uint32_t opaque);
// Blends a premultiplied colour over a rectangle.
void fillRectRows(const Target& target, int rowBegin, int rowEnd, const PixelRect& rect, std::uint32_t colour);
// A filled parallelogram with anti-aliased edges.
void fillQuadRows(const Target& target, int rowBegin, int rowEnd, const QuadSetup& q, std::uint32_t colour);
// A textured parallelogram, bilinear (or a direct copy for a blit), multiplied by the tint.
void textureQuadRows(const Target& target, int rowBegin, int rowEnd, const QuadSetup& q, const TextureData& texture,
                     const Tint& tint);

// The inner loops a frame is drawn with: one pixel at a time, four with SSE2, or eight with AVX2
// (where the CPU has it). All give the same pixels; the fastest the CPU has is used unless tests
// switch to compare them. Not to be switched mid-frame.
enum class Path { Scalar, Sse2, Avx2 };
Path fastestPath();
// A path the CPU lacks falls back to the fastest it has.
void setPath(Path path);
Path currentPath();

}  // namespace mopo::raster
