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

// Texels are addressed in bordered coordinates (X, Y) = (x + 1, y + 1). A small texture is one flat
// block; a large one is kept in tiles of 128 x 128 bilinear tap positions, each tile holding one more
// column and row (the taps' right and lower neighbours), so every 2x2 tap reads from one tile and
// samples exactly as the flat block would. Tiles start packed away (runs of equal texels, which
// vector art is mostly made of) and are unpacked when a quad is about to draw from them; one no frame
// has drawn from for a while is packed away again and its pages handed back.
struct TextureData {
  static constexpr int kTileShift = 7;
  static constexpr int kTileSpan = 1 << kTileShift;
  static constexpr int kTileStride = kTileSpan + 1;
  static constexpr int kSlotShift = 15;  // texels from one tile's start to the next (page aligned)
  static constexpr std::int64_t kNever = -1;

  int width = 0, height = 0;
  int stride = 0;             // texels from one row to the next within a tile
  int shift = 16;             // tiles are 1 << shift tap positions a side (a flat block: one tile)
  std::int32_t mask = 0xffff;
  int tilesAcross = 1, tilesDown = 1;
  std::vector<std::uint32_t, PageAllocator<std::uint32_t>> texels;  // premultiplied, zero is clear
  // The texels that are not clear lie in columns [contentX0, contentX1) and rows [contentY0,
  // contentY1) (image coordinates; an empty box when all are clear). Unknown, it is far wider than
  // any texture.
  static constexpr int kUnknownContent = 1 << 28;
  int contentX0 = -kUnknownContent, contentY0 = -kUnknownContent;
  int contentX1 = kUnknownContent, contentY1 = kUnknownContent;
  // For each image row, the longest run [x0, x1) of wholly opaque texels, as pairs; none if unknown
  // or the texture is too small to hide much (a sprite, a particle, a label).
  static constexpr std::int64_t kHidingTexels = 128 * 128;
  std::vector<std::int32_t> opaqueRuns;

  bool tiled() const { return shift == kTileShift; }
  std::int32_t offset(int bx, int by) const {
    return ((((by >> shift) * tilesAcross) + (bx >> shift)) << kSlotShift) + (by & mask) * stride + (bx & mask);
  }
  const std::uint32_t* at(int x, int y) const { return texels.data() + offset(x + 1, y + 1); }
  // `tiled` keeps the texture in tiles (only worth it for large ones).
  static TextureData fromImage(const Image& image, bool tiled = false);
  // A tiled texture made a row of tiles at a time, so the picture it is cut from need never be held
  // whole: every tile starts clear, and fillTileRow(j, image) gives row j the texels fromImage would,
  // reading image rows [j * kTileSpan - 1, (j + 1) * kTileSpan) and no others.
  static TextureData tiledOfSize(int width, int height);
  void fillTileRow(int row, const Image& image);

  // Marks the tiles holding texels [s0, s1] x [t0, t1] (texel units, clamped to the texture) as drawn
  // from in `frame`, unpacking those packed away. The first time, every tile counts as drawn from
  // then: the others have from then on to come on screen. Not while quads are being drawn with it.
  void markDrawn(float s0, float s1, float t0, float t1, std::int64_t frame);
  // Packs away up to `most` tiles drawn from before `before` (none before the texture was first drawn
  // from). Tiles that would not pack to a quarter of their size are kept as they are.
  // Gives the number of tiles it tried.
  int packIdle(std::int64_t before, int most);
  // The bytes the texels take: tiles kept at their share of the whole, and those packed away as packed.
  std::int64_t residentBytes() const;
  int packedTiles() const;

 private:
  struct Tile {
    std::int64_t drawn = kNever;
    std::vector<std::uint32_t> packed;  // (count, texel) pairs, when packed away
    bool away = false, keep = false;    // keep: packs too poorly to be worth it
  };
  std::vector<Tile> tiles_;
  bool drawnYet_ = false;
  std::uint32_t* tileTexels(std::size_t tile) { return texels.data() + (tile << kSlotShift); }
  void fillTile(int tile, const Image& image, std::uint32_t* out) const;
  // Sets the visible box and the opaque runs from the image's alpha.
  void findContent(const Image& image);
  // Runs of a tile's texels; false (and none) when they would take over a quarter of its size.
  static bool packRuns(const std::uint32_t* texels, std::vector<std::uint32_t>& runs);
  bool pack(std::size_t tile);
  void unpack(std::size_t tile);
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

// Pixel columns [begin, end) of a row; none when begin >= end.
struct Columns {
  int begin = 0, end = 0;
  bool empty() const { return begin >= end; }
};

// The columns of row y that the textured quad is sure to cover with opaque pixels (all four taps
// opaque and the tint keeping alpha whole), so whatever is drawn there before it never shows. Only
// quads that read one pair of texel rows along a pixel row (upright ones) are looked at; others
// give none.
Columns opaqueColumns(const QuadSetup& q, const TextureData& texture, const Tint& tint, int y);
// False when opaqueColumns gives none for every row (a turned or see-through quad, say).
bool mayHide(const QuadSetup& q, const TextureData& texture, const Tint& tint);

// With `hidden`, one per row from rowBegin, those columns of each row are left as they are.
void clearRows(const Target& target, int rowBegin, int rowEnd, std::uint32_t opaque, const Columns* hidden = nullptr);
// Blends a premultiplied colour over a rectangle.
void fillRectRows(const Target& target, int rowBegin, int rowEnd, const PixelRect& rect, std::uint32_t colour);
// A filled parallelogram with anti-aliased edges.
void fillQuadRows(const Target& target, int rowBegin, int rowEnd, const QuadSetup& q, std::uint32_t colour);
// A textured parallelogram, bilinear (or a direct copy for a blit), multiplied by the tint; the
// `hidden` columns as for clearRows (a blit draws them all the same).
void textureQuadRows(const Target& target, int rowBegin, int rowEnd, const QuadSetup& q, const TextureData& texture,
                     const Tint& tint, const Columns* hidden = nullptr);

// The inner loops a frame is drawn with: one pixel at a time, four with SSE2, eight with AVX2 or
// sixteen with AVX-512 (where the CPU has them). All give the same pixels; the fastest the CPU has
// is used unless tests switch to compare them. Not to be switched mid-frame.
enum class Path { Scalar, Sse2, Avx2, Avx512 };
Path fastestPath();
// A path the CPU lacks falls back to the fastest it has.
void setPath(Path path);
Path currentPath();

}  // namespace mopo::raster
