#include "engine/render/SoftwareRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__unix__)
#include <sys/mman.h>
#endif

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/render/SoftwareRasterAvx2.h"
#include "engine/render/SoftwareRasterAvx512.h"

namespace mopo::raster {
namespace {

constexpr std::uint32_t kLowMask = 0x00ff00ffu;

inline std::uint32_t lerp(std::uint32_t a, std::uint32_t b, std::uint32_t f) {  // f in 0..256
  std::uint32_t rb = (((a & kLowMask) * (256 - f) + (b & kLowMask) * f) >> 8) & kLowMask;
  std::uint32_t ga = (((a >> 8) & kLowMask) * (256 - f) + ((b >> 8) & kLowMask) * f) & 0xff00ff00u;
  return rb | ga;
}

inline std::uint32_t scale(std::uint32_t x, std::uint32_t k) {  // k in 0..256
  return ((((x & kLowMask) * k) >> 8) & kLowMask) | ((((x >> 8) & kLowMask) * k) & 0xff00ff00u);
}

// Premultiplied source over an opaque destination, which stays opaque (the rounding of the scaled
// destination would otherwise leave alpha at 254 and screenshots faintly see-through).
inline void blendOver(std::uint32_t& dst, std::uint32_t src) {
  std::uint32_t sa = src >> 24;
  if (sa == 255) {
    dst = src;
  } else if (sa != 0) {
    dst = (src + scale(dst, 256 - (sa + (sa >> 7)))) | 0xff000000u;
  }
}

inline std::uint32_t tinted(std::uint32_t c, const Tint& t) {
  std::uint32_t r = ((c & 0xff) * t.r) >> 8, g = (((c >> 8) & 0xff) * t.g) >> 8;
  std::uint32_t b = (((c >> 16) & 0xff) * t.b) >> 8, a = ((c >> 24) * t.a) >> 8;
  return r | (g << 8) | (b << 16) | (a << 24);
}

// Narrows [lo, hi] to the pixel centres x of row yc where an edge pair's parameter stays within
// its limits: between first + slope * yc and last + slope * yc.
inline void narrow(const QuadSetup::RowLimit& limit, float yc, float& lo, float& hi) {
  if (!limit.varies) {
    float c = limit.first + limit.slope * yc;
    if (c < limit.min || c > limit.max) lo = 1, hi = 0;
    return;
  }
  float offset = limit.slope * yc;
  lo = std::max(lo, limit.first + offset);
  hi = std::min(hi, limit.last + offset);
}

// The pixel columns [begin, end) within [x0, x1) whose centres lie in [lo, hi].
inline bool columnsBetween(float lo, float hi, int x0, int x1, int& begin, int& end) {
  if (lo > hi) return false;
  // Both lie within [x0, x1) here, so whole numbers hold them.
  float first = lo - 0.5f, last = hi - 0.5f;
  auto ceiling = static_cast<int>(first), floor = static_cast<int>(last);
  ceiling += static_cast<float>(ceiling) < first;
  floor -= static_cast<float>(floor) > last;
  begin = std::max(x0, ceiling);
  end = std::min(x1, floor + 1);
  return begin < end;
}

// The pixel columns [begin, end) of row y whose centres lie in the quad grown by the margins.
bool rowSpan(const QuadSetup& q, int y, int& begin, int& end) {
  float yc = static_cast<float>(y) + 0.5f;
  float lo = static_cast<float>(q.x0) + 0.5f, hi = static_cast<float>(q.x1) - 0.5f;
  narrow(q.rowA, yc, lo, hi);
  narrow(q.rowB, yc, lo, hi);
  return columnsBetween(lo, hi, q.x0, q.x1, begin, end);
}

// Where a row crosses the lines on which the parameter c0 + cx * x + cy * y equals min and max, as
// columns that move by a slope a row, so a row's span costs no division.
QuadSetup::RowLimit rowLimit(float c0, float cx, float cy, float min, float max) {
  QuadSetup::RowLimit r;
  r.min = min, r.max = max;
  if (std::fabs(cx) < 1e-9f) {
    r.varies = false;
    r.first = c0, r.slope = cy;  // the parameter itself along the row
    return r;
  }
  r.varies = true;
  float inverse = 1.f / cx;
  r.first = (min - c0) * inverse, r.last = (max - c0) * inverse;
  if (r.first > r.last) std::swap(r.first, r.last);
  r.slope = -cy * inverse;
  return r;
}

// Where a textured quad's rows can change anything: the pixels whose bilinear taps reach a texel of
// the texture's visible part. Every tap of the others is clear, so they are left out of the span
// rather than sampled for nothing (the clear margins and corners of most pictures).
struct ContentLimits {
  QuadSetup::RowLimit s, t;
  bool trimS = false, trimT = false;
};

// The texel coordinates (of pixel centres) of one axis to keep: the visible texels [c0, c1) with a
// texel and a half each side, a texel of it to spare for the fixed-point steps along a row. A side
// is trimmed only where a tap held to the quad's limits [tapMin, tapMax] (16.16, centred) can lie
// wholly past it; otherwise the limit lifts or lowers every tap back onto the texture's content.
bool contentRange(int c0, int c1, std::int32_t tapMin, std::int32_t tapMax, float& lo, float& hi) {
  constexpr std::int64_t kOne = 65536;
  constexpr float kFar = 1e7f;
  const bool low = tapMin < (std::int64_t{c0} - 1) * kOne, high = tapMax >= std::int64_t{c1} * kOne;
  lo = low ? static_cast<float>(c0) - 1.5f : -kFar;
  hi = high ? static_cast<float>(c1) + 1.5f : kFar;
  return low || high;
}

ContentLimits contentLimits(const QuadSetup& q, const TextureData& tex) {
  ContentLimits c;
  float lo, hi;
  if ((c.trimS = contentRange(tex.contentX0, tex.contentX1, q.sMin, q.sMax, lo, hi))) c.s = rowLimit(q.s0, q.sx, q.sy, lo, hi);
  if ((c.trimT = contentRange(tex.contentY0, tex.contentY1, q.tMin, q.tMax, lo, hi))) c.t = rowLimit(q.t0, q.tx, q.ty, lo, hi);
  return c;
}

// Narrows a row's span [begin, end) to the pixels that can draw anything.
inline bool contentSpan(const ContentLimits& c, int y, int& begin, int& end) {
  if (!c.trimS && !c.trimT) return true;
  float yc = static_cast<float>(y) + 0.5f;
  float lo = static_cast<float>(begin) + 0.5f, hi = static_cast<float>(end) - 0.5f;
  if (c.trimS) narrow(c.s, yc, lo, hi);
  if (c.trimT) narrow(c.t, yc, lo, hi);
  return columnsBetween(lo, hi, begin, end, begin, end);
}

// Limits, in shifted 16.16 texel coordinates, that keep bilinear taps inside [lo, hi] of the texture,
// or inside its transparent border where [lo, hi] reaches the texture's edge.
void samplingLimits(float lo, float hi, int size, std::int32_t& min, std::int32_t& max) {
  float n = static_cast<float>(size);
  min = lo <= 0.f ? -65536 : static_cast<std::int32_t>(std::ceil(lo * n - 0.5f)) * 65536;
  max = hi >= 1.f ? size * 65536 - 1 : static_cast<std::int32_t>(std::floor(hi * n - 0.5f)) * 65536;
  max = std::max(max, min);
}

// The nearest whole number (halves to even), without a library call; out of range gives INT32_MIN.
inline std::int32_t roundToInt(float v) {
#if defined(__SSE2__)
  return _mm_cvtss_si32(_mm_set_ss(v));
#else
  return static_cast<std::int32_t>(std::clamp(std::nearbyint(v), -2147483648.f, 2147483520.f));
#endif
}

std::uint8_t toByte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

}  // namespace

namespace {

inline std::uint32_t premultiplied(const std::uint8_t* src) {
  std::uint32_t a = src[3];
  if (a == 0) return 0;
  std::uint32_t r = (src[0] * a + 127) / 255, g = (src[1] * a + 127) / 255, b = (src[2] * a + 127) / 255;
  return r | (g << 8) | (b << 16) | (a << 24);
}

// The texels a tile holds: its rows, kTileStride apart, one after another.
constexpr std::size_t kTileTexels = std::size_t{TextureData::kTileStride} * TextureData::kTileStride;

// The bytes of a tile's texels, in whole pages (what handing it back frees).
constexpr std::size_t kTileBytes =
    (std::size_t{TextureData::kTileStride} * TextureData::kTileStride * 4 + 4095) / 4096 * 4096;

}  // namespace

TextureData TextureData::fromImage(const Image& image, bool tiled) {
  if (tiled) {
    // Every tile starts packed away where it packs well, so only those a frame draws from take their
    // whole size; the rest are written as they are.
    TextureData t = tiledOfSize(image.width(), image.height());
    t.findContent(image);
    for (int row = 0; row < t.tilesDown; ++row) t.fillTileRow(row, image);
    return t;
  }
  TextureData t;
  t.width = image.width();
  t.height = image.height();
  // Zero as made; clear texels are left unwritten, so a texture's clear pages stay off the memory.
  t.stride = t.width + 2;
  t.texels = decltype(t.texels)(static_cast<std::size_t>(t.stride) * static_cast<std::size_t>(t.height + 2));
  const std::uint8_t* src = image.data();
  for (int y = 0; y < t.height; ++y) {
    std::uint32_t* row = t.texels.data() + (y + 1) * t.stride + 1;
    for (int x = 0; x < t.width; ++x, src += 4)
      if (std::uint32_t c = premultiplied(src)) row[x] = c;
  }
  t.findContent(image);
  return t;
}

void TextureData::findContent(const Image& image) {
  contentX0 = width, contentX1 = 0, contentY0 = height, contentY1 = 0;
  const bool runs = std::int64_t{width} * height >= kHidingTexels;
  opaqueRuns.assign(runs ? static_cast<std::size_t>(height) * 2 : 0, 0);
  // Two pixels' alpha bytes in a 64-bit word; whole pairs opaque or clear are passed over at once.
  constexpr std::uint64_t kAlphas = 0xff000000ff000000ull;
  auto alphas = [](const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v & kAlphas;
  };
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = image.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4;
    int best = 0;
    for (int x = 0, run = 0; runs && x < width;) {
      if (x + 2 <= width && alphas(row + x * 4) == kAlphas) {
        run += 2, x += 2;
      } else {
        run = row[x * 4 + 3] == 255 ? run + 1 : 0;
        ++x;
      }
      if (run > best) {
        best = run;
        opaqueRuns[static_cast<std::size_t>(y) * 2] = x - run;
        opaqueRuns[static_cast<std::size_t>(y) * 2 + 1] = x;
      }
    }
    int first = 0, last = width - 1;
    while (first + 2 <= width && alphas(row + first * 4) == 0) first += 2;
    while (first < width && row[first * 4 + 3] == 0) ++first;
    if (first == width) continue;
    while (row[last * 4 + 3] == 0) --last;
    contentX0 = std::min(contentX0, first), contentX1 = std::max(contentX1, last + 1);
    contentY0 = std::min(contentY0, y), contentY1 = y + 1;
  }
  if (contentX0 >= contentX1) contentX0 = contentX1 = contentY0 = contentY1 = 0;
}

void TextureData::fillTile(int tile, const Image& image, std::uint32_t* out) const {
  const int bx0 = (tile % tilesAcross) << kTileShift, by0 = (tile / tilesAcross) << kTileShift;
  // Image pixel (x, y) is bordered texel (x + 1, y + 1); the border itself stays clear.
  const int x0 = std::max(bx0 - 1, 0), x1 = std::min(bx0 + kTileStride - 1, width);
  const int y0 = std::max(by0 - 1, 0), y1 = std::min(by0 + kTileStride - 1, height);
  for (int y = y0; y < y1; ++y) {
    const std::uint8_t* src = image.data() + (static_cast<std::size_t>(y) * width + x0) * 4;
    std::uint32_t* row = out + (y + 1 - by0) * kTileStride + (x0 + 1 - bx0);
    for (int x = x0; x < x1; ++x, src += 4)
      if (std::uint32_t c = premultiplied(src)) row[x - x0] = c;
  }
}

void TextureData::markDrawn(float s0, float s1, float t0, float t1, std::int64_t frame) {
  if (!tiled()) return;
  if (!drawnYet_) {
    for (Tile& tile : tiles_) tile.drawn = frame;
    drawnYet_ = true;
  }
  // A tap at texel coordinate s starts at bordered column floor(s - 0.5) + 1 and reads the next too.
  auto first = [](float v, int size) { return std::clamp(static_cast<int>(std::floor(v - 0.5f)) + 1, 0, size); };
  auto last = [](float v, int size) { return std::clamp(static_cast<int>(std::floor(v - 0.5f)) + 2, 0, size); };
  const int i0 = first(s0, width) >> kTileShift, i1 = last(s1, width) >> kTileShift;
  const int j0 = first(t0, height) >> kTileShift, j1 = last(t1, height) >> kTileShift;
  for (int j = j0; j <= j1; ++j)
    for (int i = i0; i <= i1; ++i) {
      const auto index = static_cast<std::size_t>(j * tilesAcross + i);
      tiles_[index].drawn = frame;
      if (tiles_[index].away) unpack(index);
    }
}

int TextureData::packIdle(std::int64_t before, int most) {
  int tried = 0;
  for (std::size_t i = 0; i < tiles_.size() && tried < most; ++i) {
    Tile& tile = tiles_[i];
    if (tile.away || tile.keep || tile.drawn == kNever || tile.drawn >= before) continue;
    tile.keep = !pack(i);
    ++tried;
  }
  return tried;
}

bool TextureData::packRuns(const std::uint32_t* p, std::vector<std::uint32_t>& runs) {
  runs.clear();
  for (std::size_t i = 0; i < kTileTexels;) {
    std::size_t n = 1;
    while (i + n < kTileTexels && p[i + n] == p[i]) ++n;
    runs.push_back(static_cast<std::uint32_t>(n));
    runs.push_back(p[i]);
    if (runs.size() > kTileTexels / 4) {
      runs = {};
      return false;
    }
    i += n;
  }
  runs.shrink_to_fit();
  return true;
}

bool TextureData::pack(std::size_t index) {
  Tile& tile = tiles_[index];
  if (!packRuns(tileTexels(index), tile.packed)) return false;
  tile.away = true;
#if defined(__unix__)
  madvise(tileTexels(index), kTileBytes, MADV_DONTNEED);
#else
  std::fill_n(tileTexels(index), kTileTexels, 0u);
#endif
  return true;
}

void TextureData::unpack(std::size_t index) {
  Tile& tile = tiles_[index];
  std::uint32_t* out = tileTexels(index);
  // The pages handed back read as zero, so clear runs need no writing.
  for (std::size_t r = 0; r < tile.packed.size(); r += 2) {
    if (tile.packed[r + 1] != 0) std::fill_n(out, tile.packed[r], tile.packed[r + 1]);
    out += tile.packed[r];
  }
  tile.packed = {};
  tile.away = false;
}

std::int64_t TextureData::residentBytes() const {
  if (!tiled()) return static_cast<std::int64_t>(texels.size()) * 4;
  // A tile kept counts the picture's pixels it is first to hold (its texels less the shared column
  // and row), so a texture with every tile kept counts its whole size.
  auto span = [](int i, int size) { return std::max(0, std::min((i + 1) * kTileSpan - 1, size) - std::max(i * kTileSpan - 1, 0)); };
  std::int64_t bytes = 0;
  for (std::size_t i = 0; i < tiles_.size(); ++i) {
    const int across = static_cast<int>(i) % tilesAcross, down = static_cast<int>(i) / tilesAcross;
    bytes += tiles_[i].away ? static_cast<std::int64_t>(tiles_[i].packed.size()) * 4
                            : std::int64_t{span(across, width)} * span(down, height) * 4;
  }
  return bytes;
}

int TextureData::packedTiles() const {
  return static_cast<int>(std::count_if(tiles_.begin(), tiles_.end(), [](const Tile& t) { return t.away; }));
}

Tint Tint::of(Color c) {
  Tint t;
  float a = std::clamp(c.a, 0.f, 1.f);
  auto k = [](float v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.f, 1.f) * 256.f)); };
  t.r = k(c.r * a);
  t.g = k(c.g * a);
  t.b = k(c.b * a);
  t.a = k(a);
  t.identity = t.r == 256 && t.g == 256 && t.b == 256 && t.a == 256;
  return t;
}

std::uint32_t premultiply(Color c) {
  float a = std::clamp(c.a, 0.f, 1.f);
  return static_cast<std::uint32_t>(toByte(c.r * a)) | (static_cast<std::uint32_t>(toByte(c.g * a)) << 8) |
         (static_cast<std::uint32_t>(toByte(c.b * a)) << 16) | (static_cast<std::uint32_t>(toByte(a)) << 24);
}

bool setupQuad(const QuadCorners& c, const TexCoords& uv, int texWidth, int texHeight, const PixelRect& clip,
               QuadSetup& q) {
  Vec2 e1 = c.topRight - c.topLeft, e2 = c.bottomLeft - c.topLeft;
  float det = e1.x * e2.y - e1.y * e2.x;
  if (std::fabs(det) < 1e-6f) return false;
  // Solving p = topLeft + a * e1 + b * e2 for a and b gives both as affine functions of p.
  q.ax = e2.y / det;
  q.ay = -e2.x / det;
  q.a0 = -(c.topLeft.x * q.ax + c.topLeft.y * q.ay);
  q.bx = -e1.y / det;
  q.by = e1.x / det;
  q.b0 = -(c.topLeft.x * q.bx + c.topLeft.y * q.by);
  float su = (uv.u1 - uv.u0) * static_cast<float>(texWidth), tv = (uv.v1 - uv.v0) * static_cast<float>(texHeight);
  float s00 = uv.u0 * static_cast<float>(texWidth), t00 = uv.v0 * static_cast<float>(texHeight);
  q.s0 = s00 + su * q.a0;
  q.sx = su * q.ax;
  q.sy = su * q.ay;
  q.t0 = t00 + tv * q.b0;
  q.tx = tv * q.bx;
  q.ty = tv * q.by;
  q.lengthA = e1.length();
  q.lengthB = e2.length();
  // Edges of the texture fade out over half a pixel into its transparent border; an edge that cuts
  // through the texture (a fill amount) stops sharp and never samples past the cut.
  auto atBorder = [](float u) { return u <= 0.f || u >= 1.f; };
  q.marginA0 = atBorder(uv.u0) ? 0.5f / q.lengthA : 0.f;
  q.marginA1 = atBorder(uv.u1) ? 0.5f / q.lengthA : 0.f;
  q.marginB0 = atBorder(uv.v0) ? 0.5f / q.lengthB : 0.f;
  q.marginB1 = atBorder(uv.v1) ? 0.5f / q.lengthB : 0.f;
  q.rowA = rowLimit(q.a0, q.ax, q.ay, -q.marginA0, 1.f + q.marginA1);
  q.rowB = rowLimit(q.b0, q.bx, q.by, -q.marginB0, 1.f + q.marginB1);
  samplingLimits(std::min(uv.u0, uv.u1), std::max(uv.u0, uv.u1), texWidth, q.sMin, q.sMax);
  samplingLimits(std::min(uv.v0, uv.v1), std::max(uv.v0, uv.v1), texHeight, q.tMin, q.tMax);

  Vec2 corners[4] = {c.topLeft, c.topRight, c.bottomLeft, c.bottomRight()};
  float minX = std::numeric_limits<float>::max(), minY = minX, maxX = -minX, maxY = -minX;
  for (Vec2 p : corners) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  q.x0 = std::max(clip.x, static_cast<int>(std::floor(minX)) - 1);
  q.y0 = std::max(clip.y, static_cast<int>(std::floor(minY)) - 1);
  q.x1 = std::min(clip.x + clip.w, static_cast<int>(std::ceil(maxX)) + 1);
  q.y1 = std::min(clip.y + clip.h, static_cast<int>(std::ceil(maxY)) + 1);
  if (q.x0 >= q.x1 || q.y0 >= q.y1) return false;

  // Upright at one texel a pixel: copy texels, snapped to whole pixels so text stays sharp.
  q.blit = false;
  if (texWidth > 0 && std::fabs(e1.y) < 1e-3f && std::fabs(e2.x) < 1e-3f && std::fabs(e1.x - su) < 1e-2f &&
      std::fabs(e2.y - tv) < 1e-2f && su > 0 && tv > 0) {
    q.blit = true;
    q.blitDx = static_cast<int>(std::lround(c.topLeft.x - s00));
    q.blitDy = static_cast<int>(std::lround(c.topLeft.y - t00));
    int sx0 = static_cast<int>(std::lround(s00)), ty0 = static_cast<int>(std::lround(t00));
    q.x0 = std::max(clip.x, sx0 + q.blitDx);
    q.y0 = std::max(clip.y, ty0 + q.blitDy);
    q.x1 = std::min(clip.x + clip.w, sx0 + static_cast<int>(std::lround(su)) + q.blitDx);
    q.y1 = std::min(clip.y + clip.h, ty0 + static_cast<int>(std::lround(tv)) + q.blitDy);
    if (q.x0 >= q.x1 || q.y0 >= q.y1) return false;
  }
  return true;
}

void clearRows(const Target& target, int rowBegin, int rowEnd, std::uint32_t opaque, const Columns* hidden) {
  for (int y = rowBegin; y < rowEnd; ++y) {
    std::uint32_t* row = target.pixels + y * target.width;
    const Columns h = hidden ? hidden[y - rowBegin] : Columns{};
    if (h.empty()) {
      std::fill_n(row, target.width, opaque);
    } else {
      std::fill(row, row + h.begin, opaque);
      std::fill(row + h.end, row + target.width, opaque);
    }
  }
}

namespace {

Path gPath = fastestPath();

#if defined(__SSE2__)
// Four premultiplied pixels over four opaque ones: the same sums as blendOver, pixel for pixel. A
// clear source leaves the pixel as it was (its colour is zero too), an opaque one replaces it.
inline __m128i over4(__m128i src, __m128i dst) {
  const __m128i zero = _mm_setzero_si128();
  __m128i sa = _mm_srli_epi32(src, 24);
  __m128i k = _mm_sub_epi32(_mm_set1_epi32(256), _mm_add_epi32(sa, _mm_srli_epi32(sa, 7)));
  k = _mm_or_si128(k, _mm_slli_epi32(k, 16));
  __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(dst, zero), _mm_unpacklo_epi32(k, k)), 8);
  __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(dst, zero), _mm_unpackhi_epi32(k, k)), 8);
  return _mm_or_si128(_mm_add_epi32(src, _mm_packus_epi16(lo, hi)), _mm_set1_epi32(static_cast<int>(0xff000000u)));
}

// Four pixels times the tint, channel by channel as tinted() does.
inline __m128i tint4(__m128i c, __m128i factors) {
  const __m128i zero = _mm_setzero_si128();
  __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(c, zero), factors), 8);
  __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(c, zero), factors), 8);
  return _mm_packus_epi16(lo, hi);
}

inline __m128i tintFactors(const Tint& t) {
  auto f = [](std::uint32_t v) { return static_cast<short>(v); };
  return _mm_setr_epi16(f(t.r), f(t.g), f(t.b), f(t.a), f(t.r), f(t.g), f(t.b), f(t.a));
}

// Four pixels each scaled by its own factor (0..256) in the matching 32-bit lane, as scale() does.
inline __m128i scale4(__m128i c, __m128i k) {
  const __m128i low = _mm_set1_epi32(0x00ff00ff);
  k = _mm_or_si128(k, _mm_slli_epi32(k, 16));
  __m128i rb = _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(c, low), k), 8);
  __m128i ga = _mm_mullo_epi16(_mm_and_si128(_mm_srli_epi32(c, 8), low), k);
  return _mm_or_si128(rb, _mm_and_si128(ga, _mm_set1_epi32(static_cast<int>(0xff00ff00u))));
}

// Blends four source pixels onto row[x..x+3], skipping the store when all four are clear.
template <bool kTinted>
inline void put4(std::uint32_t* dst, __m128i src, __m128i factors) {
  const __m128i zero = _mm_setzero_si128();
  if (_mm_movemask_epi8(_mm_cmpeq_epi32(src, zero)) == 0xffff) return;
  if constexpr (kTinted) src = tint4(src, factors);
  auto* d = reinterpret_cast<__m128i*>(dst);
  _mm_storeu_si128(d, over4(src, _mm_loadu_si128(d)));
}
#endif

// Blends texels src[x] onto row[x] for x in [x0, x1), tinted when asked.
void blitSpan(std::uint32_t* row, int x0, int x1, const std::uint32_t* src, const Tint& tint) {
  int x = x0;
#if defined(__SSE2__)
  if (gPath != Path::Scalar) {
    const __m128i factors = tintFactors(tint);
    if (gPath == Path::Avx512) x += avx512::blitSpan(row + x, x1 - x, src + x, tint);
    if (gPath == Path::Avx2) x += avx2::blitSpan(row + x, x1 - x, src + x, tint);
    for (; x + 4 <= x1; x += 4) {
      __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
      if (tint.identity)
        put4<false>(row + x, c, factors);
      else
        put4<true>(row + x, c, factors);
    }
  }
#endif
  if (tint.identity) {
    for (; x < x1; ++x) blendOver(row[x], src[x]);
  } else {
    for (; x < x1; ++x)
      if (src[x]) blendOver(row[x], tinted(src[x], tint));
  }
}

void blitRows(const Target& target, int y0, int y1, const QuadSetup& q, const TextureData& tex, const Tint& tint) {
  for (int y = y0; y < y1; ++y) {
    std::uint32_t* row = target.pixels + y * target.width;
    // A row of a tiled texture is read a tile at a time.
    for (int x = q.x0; x < q.x1;) {
      const int bx = x - q.blitDx + 1, by = y - q.blitDy + 1;
      const int end = std::min(q.x1, x + (tex.mask + 1 - (bx & tex.mask)));
      blitSpan(row, x, end, tex.texels.data() + tex.offset(bx, by) - x, tint);
      x = end;
    }
  }
}

// The bilinear blend of the 2x2 texels at p (p[0], p[1] and the two below), with 7-bit weights.
inline std::uint32_t sampleBilinear(const std::uint32_t* p, int stride, std::uint32_t fx, std::uint32_t fy) {
#if defined(__SSE2__)
  // Lanes of 16 bits, channels of the left and right texel side by side, so one multiply-add weighs both.
  const __m128i zero = _mm_setzero_si128();
  __m128i top = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
  __m128i bottom = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + stride)), zero);
  top = _mm_unpacklo_epi16(top, _mm_srli_si128(top, 8));
  bottom = _mm_unpacklo_epi16(bottom, _mm_srli_si128(bottom, 8));
  auto w = [](std::uint32_t left, std::uint32_t right) {
    return _mm_set1_epi32(static_cast<int>(left | (right << 16)));
  };
  __m128i sum = _mm_add_epi32(_mm_madd_epi16(top, w((128 - fx) * (128 - fy), fx * (128 - fy))),
                              _mm_madd_epi16(bottom, w((128 - fx) * fy, fx * fy)));
  sum = _mm_srli_epi32(_mm_add_epi32(sum, _mm_set1_epi32(1 << 13)), 14);
  sum = _mm_packs_epi32(sum, zero);
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(sum, zero)));
#else
  return lerp(lerp(p[0], p[1], fx * 2), lerp(p[stride], p[stride + 1], fx * 2), fy * 2);
#endif
}

#if defined(__SSE2__)
inline __m128i clamp4(__m128i v, __m128i lo, __m128i hi) {
  __m128i below = _mm_cmplt_epi32(v, lo);
  v = _mm_or_si128(_mm_and_si128(below, lo), _mm_andnot_si128(below, v));
  __m128i above = _mm_cmpgt_epi32(v, hi);
  return _mm_or_si128(_mm_and_si128(above, hi), _mm_andnot_si128(above, v));
}

// The 2x2 taps at p weighed by the pair of weights for the top row and the pair for the bottom.
inline __m128i weigh(const std::uint32_t* p, int stride, __m128i top, __m128i bottom) {
  const __m128i zero = _mm_setzero_si128();
  __m128i a = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
  __m128i b = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + stride)), zero);
  a = _mm_unpacklo_epi16(a, _mm_srli_si128(a, 8));
  b = _mm_unpacklo_epi16(b, _mm_srli_si128(b, 8));
  return _mm_add_epi32(_mm_madd_epi16(a, top), _mm_madd_epi16(b, bottom));
}

// Four filtered texels along a row from 16.16 (s, t), the same sums as sampleBilinear.
inline __m128i sample4(const TextureData& tex, const QuadSetup& q, std::int32_t s, std::int32_t t, std::int32_t dsx,
                       std::int32_t dtx) {
  const int stride = tex.stride;
  __m128i sv = _mm_add_epi32(_mm_set1_epi32(s), _mm_setr_epi32(0, dsx, 2 * dsx, 3 * dsx));
  __m128i tv = _mm_add_epi32(_mm_set1_epi32(t), _mm_setr_epi32(0, dtx, 2 * dtx, 3 * dtx));
  sv = clamp4(sv, _mm_set1_epi32(q.sMin), _mm_set1_epi32(q.sMax));
  tv = clamp4(tv, _mm_set1_epi32(q.tMin), _mm_set1_epi32(q.tMax));
  const __m128i mask = _mm_set1_epi32(0x7f), full = _mm_set1_epi32(128);
  __m128i fx = _mm_and_si128(_mm_srli_epi32(sv, 9), mask), fy = _mm_and_si128(_mm_srli_epi32(tv, 9), mask);
  __m128i gx = _mm_sub_epi32(full, fx), gy = _mm_sub_epi32(full, fy);
  __m128i top = _mm_or_si128(_mm_mullo_epi16(gx, gy), _mm_slli_epi32(_mm_mullo_epi16(fx, gy), 16));
  __m128i bottom = _mm_or_si128(_mm_mullo_epi16(gx, fy), _mm_slli_epi32(_mm_mullo_epi16(fx, fy), 16));
  alignas(16) std::int32_t cs[4], ct[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(cs), _mm_srai_epi32(sv, 16));
  _mm_store_si128(reinterpret_cast<__m128i*>(ct), _mm_srai_epi32(tv, 16));
  const std::uint32_t* p[4];
  for (int i = 0; i < 4; ++i) p[i] = tex.texels.data() + tex.offset(cs[i] + 1, ct[i] + 1);
  // Clear parts of a picture (the corners of every rotated sprite) cost only the look.
  std::uint32_t any = 0;
  for (const std::uint32_t* tap : p) any |= tap[0] | tap[1] | tap[stride] | tap[stride + 1];
  if (any == 0) return _mm_setzero_si128();
  const __m128i round = _mm_set1_epi32(1 << 13);
  __m128i sum[4];
  sum[0] = weigh(p[0], stride, _mm_shuffle_epi32(top, 0x00), _mm_shuffle_epi32(bottom, 0x00));
  sum[1] = weigh(p[1], stride, _mm_shuffle_epi32(top, 0x55), _mm_shuffle_epi32(bottom, 0x55));
  sum[2] = weigh(p[2], stride, _mm_shuffle_epi32(top, 0xaa), _mm_shuffle_epi32(bottom, 0xaa));
  sum[3] = weigh(p[3], stride, _mm_shuffle_epi32(top, 0xff), _mm_shuffle_epi32(bottom, 0xff));
  for (__m128i& v : sum) v = _mm_srli_epi32(_mm_add_epi32(v, round), 14);
  return _mm_packus_epi16(_mm_packs_epi32(sum[0], sum[1]), _mm_packs_epi32(sum[2], sum[3]));
}
#endif

// Texel coordinates in 16.16 fixed point (texel centres at whole numbers) of pixel (x, y) of a quad.
struct RowStart {
  std::int32_t s, t;
};
inline RowStart rowStart(const QuadSetup& q, int x, int y) {
  constexpr float kOne = 65536.f;
  float yc = static_cast<float>(y) + 0.5f, xc = static_cast<float>(x) + 0.5f;
  return {roundToInt((q.s0 + q.sx * xc + q.sy * yc - 0.5f) * kOne), roundToInt((q.t0 + q.tx * xc + q.ty * yc - 0.5f) * kOne)};
}

inline std::int32_t stepped(std::int32_t v, int steps, std::int32_t by) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(v) + static_cast<std::uint32_t>(steps) * static_cast<std::uint32_t>(by));
}

template <bool kTinted>
void bilinearPiece(std::uint32_t* row, int x, int end, std::int32_t s, std::int32_t t, std::int32_t dsx, std::int32_t dtx,
                   const QuadSetup& q, const TextureData& tex, const Tint& tint) {
  const int stride = tex.stride;
  const std::uint32_t* texels = tex.texels.data();
#if defined(__SSE2__)
  if (gPath >= Path::Avx2) {
    int done = gPath == Path::Avx512 ? avx512::bilinearSpan(row + x, end - x, tex, q, s, t, dsx, dtx, tint)
                                     : avx2::bilinearSpan(row + x, end - x, tex, q, s, t, dsx, dtx, tint);
    x += done, s += done * dsx, t += done * dtx;
  }
  if (gPath != Path::Scalar) {
    // Four pixels sampled, then tinted and blended together.
    const __m128i factors = tintFactors(tint);
    for (; x + 4 <= end; x += 4, s += 4 * dsx, t += 4 * dtx)
      put4<kTinted>(row + x, sample4(tex, q, s, t, dsx, dtx), factors);
  }
#endif
  for (; x < end; ++x, s += dsx, t += dtx) {
    std::int32_t cs = std::clamp(s, q.sMin, q.sMax), ct = std::clamp(t, q.tMin, q.tMax);
    const std::uint32_t* p = texels + tex.offset((cs >> 16) + 1, (ct >> 16) + 1);
    std::uint32_t c = p[0];
    // Flat areas (most of vector art) need no filtering, and clear ones no drawing.
    if (c != p[1] || c != p[stride] || c != p[stride + 1])
      c = sampleBilinear(p, stride, (static_cast<std::uint32_t>(cs) >> 9) & 0x7f,
                         (static_cast<std::uint32_t>(ct) >> 9) & 0x7f);
    else if (c == 0)
      continue;
    if constexpr (kTinted) c = tinted(c, tint);
    blendOver(row[x], c);
  }
}

template <bool kTinted>
void bilinearRows(const Target& target, int rowBegin, int y0, int y1, const QuadSetup& q, const TextureData& tex,
                  const Tint& tint, const Columns* hidden) {
  constexpr float kOne = 65536.f;
  const std::int32_t dsx = static_cast<std::int32_t>(std::lround(q.sx * kOne));
  const std::int32_t dtx = static_cast<std::int32_t>(std::lround(q.tx * kOne));
  const ContentLimits content = contentLimits(q, tex);
  for (int y = y0; y < y1; ++y) {
    int begin, end;
    if (!rowSpan(q, y, begin, end)) continue;
    int first = begin;
    if (!contentSpan(content, y, first, end)) continue;
    std::uint32_t* row = target.pixels + y * target.width;
    // Coordinates step from the quad's own edge even where drawing starts later (the visible part,
    // or past what a later quad hides), so every pixel samples where it would have.
    const RowStart at = rowStart(q, begin, y);
    auto piece = [&](int from, int to) {
      if (from < to)
        bilinearPiece<kTinted>(row, from, to, stepped(at.s, from - begin, dsx), stepped(at.t, from - begin, dtx), dsx, dtx,
                               q, tex, tint);
    };
    const Columns h = hidden ? hidden[y - rowBegin] : Columns{};
    if (h.empty() || h.end <= first || h.begin >= end) {
      piece(first, end);
    } else {
      piece(first, std::min(end, h.begin));
      piece(std::max(first, h.end), end);
    }
  }
}

// a / b rounded down and up, for b != 0.
inline std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  return q - ((a % b != 0) && ((a < 0) != (b < 0)));
}
inline std::int64_t ceilDiv(std::int64_t a, std::int64_t b) { return -floorDiv(-a, b); }

void fillRectScalar(const Target& target, int y0, int y1, int x0, int x1, std::uint32_t colour) {
  for (int y = y0; y < y1; ++y) {
    std::uint32_t* row = target.pixels + y * target.width;
    for (int x = x0; x < x1; ++x) blendOver(row[x], colour);
  }
}

// The coverage of the pixel whose centre is (xc, yc), from the distance in pixels to the nearest edge
// of each pair, as 0..256.
inline std::uint32_t coverage(const QuadSetup& q, float xc, float yc) {
  float a = q.a0 + q.ax * xc + q.ay * yc, b = q.b0 + q.bx * xc + q.by * yc;
  float ca = std::clamp(0.5f + std::min(a, 1.f - a) * q.lengthA, 0.f, 1.f);
  float cb = std::clamp(0.5f + std::min(b, 1.f - b) * q.lengthB, 0.f, 1.f);
  return static_cast<std::uint32_t>(ca * cb * 256.f + 0.5f);
}

#if defined(__SSE2__)
void fillRectVector(const Target& target, int y0, int y1, int x0, int x1, std::uint32_t colour) {
  const __m128i src = _mm_set1_epi32(static_cast<int>(colour));
  const bool opaque = (colour >> 24) == 255;
  for (int y = y0; y < y1; ++y) {
    std::uint32_t* row = target.pixels + y * target.width;
    int x = x0;
    for (; x + 4 <= x1; x += 4) {
      auto* d = reinterpret_cast<__m128i*>(row + x);
      _mm_storeu_si128(d, opaque ? src : over4(src, _mm_loadu_si128(d)));
    }
    for (; x < x1; ++x) blendOver(row[x], colour);
  }
}

// Four pixels' coverage with the same float sums as coverage(), in the same order.
inline __m128i coverage4(const QuadSetup& q, __m128 xc, float yc) {
  const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.f), half = _mm_set1_ps(0.5f);
  __m128 a = _mm_add_ps(_mm_add_ps(_mm_set1_ps(q.a0), _mm_mul_ps(_mm_set1_ps(q.ax), xc)), _mm_set1_ps(q.ay * yc));
  __m128 b = _mm_add_ps(_mm_add_ps(_mm_set1_ps(q.b0), _mm_mul_ps(_mm_set1_ps(q.bx), xc)), _mm_set1_ps(q.by * yc));
  // min(x, 1 - x) picks x on a tie, as std::min does; the clamps to 0..1 likewise.
  __m128 ca = _mm_add_ps(half, _mm_mul_ps(_mm_min_ps(_mm_sub_ps(one, a), a), _mm_set1_ps(q.lengthA)));
  __m128 cb = _mm_add_ps(half, _mm_mul_ps(_mm_min_ps(_mm_sub_ps(one, b), b), _mm_set1_ps(q.lengthB)));
  ca = _mm_min_ps(_mm_max_ps(ca, zero), one);
  cb = _mm_min_ps(_mm_max_ps(cb, zero), one);
  return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_mul_ps(ca, cb), _mm_set1_ps(256.f)), half));
}
#endif

}  // namespace

Path fastestPath() {
#if defined(__SSE2__)
  return avx512::supported() ? Path::Avx512 : avx2::supported() ? Path::Avx2 : Path::Sse2;
#else
  return Path::Scalar;
#endif
}

void setPath(Path path) { gPath = std::min(path, fastestPath()); }

Path currentPath() { return gPath; }

void textureQuadRows(const Target& target, int rowBegin, int rowEnd, const QuadSetup& q, const TextureData& texture,
                     const Tint& tint, const Columns* hidden) {
  int y0 = std::max(rowBegin, q.y0), y1 = std::min(rowEnd, q.y1);
  if (y0 >= y1 || texture.width <= 0) return;
  if (q.blit)
    blitRows(target, y0, y1, q, texture, tint);
  else if (tint.identity)
    bilinearRows<false>(target, rowBegin, y0, y1, q, texture, tint, hidden);
  else
    bilinearRows<true>(target, rowBegin, y0, y1, q, texture, tint, hidden);
}

bool mayHide(const QuadSetup& q, const TextureData& tex, const Tint& tint) {
  return !q.blit && tint.a == 256 && !tex.opaqueRuns.empty() && std::lround(q.tx * 65536.f) == 0 &&
         std::lround(q.sx * 65536.f) != 0;
}

Columns opaqueColumns(const QuadSetup& q, const TextureData& tex, const Tint& tint, int y) {
  int begin, end;
  if (y < q.y0 || y >= q.y1 || !mayHide(q, tex, tint) || !rowSpan(q, y, begin, end)) return {};
  const std::int32_t dsx = static_cast<std::int32_t>(std::lround(q.sx * 65536.f));
  const RowStart at = rowStart(q, begin, y);
  // The row's coordinates as the drawing loops step them, without wrapping.
  const std::int64_t last = std::int64_t{at.s} + std::int64_t{end - 1 - begin} * dsx;
  if (last < std::numeric_limits<std::int32_t>::min() || last > std::numeric_limits<std::int32_t>::max()) return {};
  // Every pixel of the row reads texel rows r and r + 1.
  const int r = std::clamp(at.t, q.tMin, q.tMax) >> 16;
  if (r < 0 || r + 1 >= tex.height) return {};
  const auto run = [&](int row, int side) { return tex.opaqueRuns[static_cast<std::size_t>(row) * 2 + side]; };
  const int o0 = std::max(run(r, 0), run(r + 1, 0)), o1 = std::min(run(r, 1), run(r + 1, 1));
  // Taps start at texel columns o0 .. o1 - 2 (each reads the next too), and unclamped.
  const std::int64_t lo = std::max<std::int64_t>(q.sMin, std::int64_t{o0} * 65536);
  const std::int64_t hi = std::min<std::int64_t>(q.sMax, std::int64_t{o1 - 1} * 65536 - 1);
  if (lo > hi) return {};
  // The steps k from the row's start with lo <= s + k * dsx <= hi.
  const std::int64_t k0 = dsx > 0 ? ceilDiv(lo - at.s, dsx) : ceilDiv(hi - at.s, dsx);
  const std::int64_t k1 = dsx > 0 ? floorDiv(hi - at.s, dsx) : floorDiv(lo - at.s, dsx);
  const std::int64_t span = end - begin;
  Columns c{begin + static_cast<int>(std::clamp<std::int64_t>(k0, 0, span)),
            begin + static_cast<int>(std::clamp<std::int64_t>(k1 + 1, 0, span))};
  return c.empty() ? Columns{} : c;
}

void fillRectRows(const Target& target, int rowBegin, int rowEnd, const PixelRect& rect, std::uint32_t colour) {
  int y0 = std::max(rowBegin, rect.y), y1 = std::min(rowEnd, rect.y + rect.h);
  int x0 = std::max(0, rect.x), x1 = std::min(target.width, rect.x + rect.w);
  if ((colour >> 24) == 0) return;
#if defined(__SSE2__)
  if (gPath != Path::Scalar) return fillRectVector(target, y0, y1, x0, x1, colour);
#endif
  fillRectScalar(target, y0, y1, x0, x1, colour);
}

void fillQuadRows(const Target& target, int rowBegin, int rowEnd, const QuadSetup& q, std::uint32_t colour) {
  int y0 = std::max(rowBegin, q.y0), y1 = std::min(rowEnd, q.y1);
  for (int y = y0; y < y1; ++y) {
    int begin, end;
    if (!rowSpan(q, y, begin, end)) continue;
    std::uint32_t* row = target.pixels + y * target.width;
    float yc = static_cast<float>(y) + 0.5f;
    int x = begin;
#if defined(__SSE2__)
    if (gPath != Path::Scalar) {
      const __m128i src = _mm_set1_epi32(static_cast<int>(colour));
      const __m128 lanes = _mm_setr_ps(0.5f, 1.5f, 2.5f, 3.5f);
      for (; x + 4 <= end; x += 4) {
        auto* d = reinterpret_cast<__m128i*>(row + x);
        __m128i k = coverage4(q, _mm_add_ps(_mm_set1_ps(static_cast<float>(x)), lanes), yc);
        _mm_storeu_si128(d, over4(scale4(src, k), _mm_loadu_si128(d)));
      }
    }
#endif
    for (; x < end; ++x) {
      std::uint32_t k = coverage(q, static_cast<float>(x) + 0.5f, yc);
      blendOver(row[x], k >= 256 ? colour : scale(colour, k));
    }
  }
}

}  // namespace mopo::raster
