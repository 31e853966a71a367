#include "engine/render/SoftwareRasterAvx2.h"

// Only these functions are compiled for AVX2 (by attribute, not by a flag for the file), so no
// inline function shared with the rest of the game can come out in AVX2 and run on a CPU without it.
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define MOPO_RASTER_AVX2 1
#include <immintrin.h>
#endif

namespace mopo::raster::avx2 {

#if defined(MOPO_RASTER_AVX2)
#define MOPO_AVX2 __attribute__((target("avx2")))

bool supported() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

namespace {

// Channels are worked on in two halves of 16-bit lanes: red and blue (bytes 0 and 2) and green and
// alpha (bytes 1 and 3), eight pixels in each register.
MOPO_AVX2 inline __m256i lowBytes(__m256i v) { return _mm256_and_si256(v, _mm256_set1_epi32(0x00ff00ff)); }
MOPO_AVX2 inline __m256i highBytes(__m256i v) { return lowBytes(_mm256_srli_epi32(v, 8)); }
MOPO_AVX2 inline __m256i twice16(__m256i v) { return _mm256_or_si256(v, _mm256_slli_epi32(v, 16)); }

// Eight premultiplied pixels over eight opaque ones, the same sums as the one-pixel blend: the
// destination scaled by 256 - (alpha + alpha / 128), the source added, alpha kept opaque.
MOPO_AVX2 inline __m256i over8(__m256i src, __m256i dst) {
  __m256i sa = _mm256_srli_epi32(src, 24);
  __m256i k = twice16(_mm256_sub_epi32(_mm256_set1_epi32(256), _mm256_add_epi32(sa, _mm256_srli_epi32(sa, 7))));
  __m256i rb = _mm256_srli_epi16(_mm256_mullo_epi16(lowBytes(dst), k), 8);
  __m256i ga = _mm256_and_si256(_mm256_mullo_epi16(highBytes(dst), k), _mm256_set1_epi32(static_cast<int>(0xff00ff00u)));
  return _mm256_or_si256(_mm256_add_epi32(src, _mm256_or_si256(rb, ga)), _mm256_set1_epi32(static_cast<int>(0xff000000u)));
}

struct TintFactors {
  __m256i rb, ga;
};

MOPO_AVX2 inline TintFactors factorsOf(const Tint& t) {
  return {_mm256_set1_epi32(static_cast<int>(t.r | (t.b << 16))), _mm256_set1_epi32(static_cast<int>(t.g | (t.a << 16)))};
}

// Each channel times its factor (0..256), shifted down by 8, as the one-pixel tint does.
MOPO_AVX2 inline __m256i tint8(__m256i c, const TintFactors& f) {
  __m256i rb = _mm256_srli_epi16(_mm256_mullo_epi16(lowBytes(c), f.rb), 8);
  __m256i ga = _mm256_srli_epi16(_mm256_mullo_epi16(highBytes(c), f.ga), 8);
  return _mm256_or_si256(rb, _mm256_slli_epi16(ga, 8));
}

// Tints (when asked) and blends eight source pixels onto dst. With
// `kPart`, only the lanes in `mask` are read and written (the end of a row).
template <bool kTinted, bool kPart = false>
MOPO_AVX2 inline void put8(std::uint32_t* dst, __m256i src, const TintFactors& f, __m256i mask = __m256i{}) {
  if constexpr (kTinted) src = tint8(src, f);
  auto* d = reinterpret_cast<__m256i*>(dst);
  auto* di = reinterpret_cast<int*>(dst);
  // No test for opaque pixels: the blend stores them as they are, cheaper than a branch that
  // goes wrong at every edge.
  src = over8(src, kPart ? _mm256_maskload_epi32(di, mask) : _mm256_loadu_si256(d));
  if constexpr (kPart)
    _mm256_maskstore_epi32(di, mask, src);
  else
    _mm256_storeu_si256(d, src);
}

// The lanes below n, as a mask.
MOPO_AVX2 inline __m256i firstLanes(int n) {
  return _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// A column's pair of texels weighed by (128 - fy, fy): at most 255 * 128, so 16 bits hold it exactly.
MOPO_AVX2 inline __m256i column(__m256i top, __m256i bottom, __m256i gy, __m256i fy) {
  return _mm256_add_epi16(_mm256_mullo_epi16(top, gy), _mm256_mullo_epi16(bottom, fy));
}

// The two columns weighed by (128 - fx, fx) in 32 bits, rounded off to a byte, back in pixel order.
MOPO_AVX2 inline __m256i across(__m256i left, __m256i right, __m256i wLo, __m256i wHi) {
  const __m256i round = _mm256_set1_epi32(1 << 13);
  __m256i lo = _mm256_madd_epi16(_mm256_unpacklo_epi16(left, right), wLo);
  __m256i hi = _mm256_madd_epi16(_mm256_unpackhi_epi16(left, right), wHi);
  lo = _mm256_srli_epi32(_mm256_add_epi32(lo, round), 14);
  hi = _mm256_srli_epi32(_mm256_add_epi32(hi, round), 14);
  return _mm256_packs_epi32(lo, hi);
}

// Eight pixels' bilinear taps with the sums of the one-pixel sampler, taken column first: weighing
// each column by fy and then the columns by fx gives the same total as weighing the four texels by
// the products of their weights.
MOPO_AVX2 inline __m256i filter8(__m256i tl, __m256i tr, __m256i bl, __m256i br, __m256i sv, __m256i tv) {
  const __m256i mask = _mm256_set1_epi32(0x7f), full = _mm256_set1_epi32(128);
  __m256i fx = _mm256_and_si256(_mm256_srli_epi32(sv, 9), mask), fy = _mm256_and_si256(_mm256_srli_epi32(tv, 9), mask);
  __m256i gy = twice16(_mm256_sub_epi32(full, fy)), fy2 = twice16(fy);
  __m256i w = _mm256_or_si256(_mm256_sub_epi32(full, fx), _mm256_slli_epi32(fx, 16));
  __m256i wLo = _mm256_unpacklo_epi32(w, w), wHi = _mm256_unpackhi_epi32(w, w);
  __m256i rb = across(column(lowBytes(tl), lowBytes(bl), gy, fy2), column(lowBytes(tr), lowBytes(br), gy, fy2), wLo, wHi);
  __m256i ga = across(column(highBytes(tl), highBytes(bl), gy, fy2), column(highBytes(tr), highBytes(br), gy, fy2), wLo, wHi);
  return _mm256_or_si256(rb, _mm256_slli_epi16(ga, 8));
}

// The first and second texels of four gathered pairs in each of two registers.
MOPO_AVX2 inline __m256i left(__m256i p, __m256i q) {
  return _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(p), _mm256_castsi256_ps(q), _MM_SHUFFLE(2, 0, 2, 0)));
}
MOPO_AVX2 inline __m256i right(__m256i p, __m256i q) {
  return _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(p), _mm256_castsi256_ps(q), _MM_SHUFFLE(3, 1, 3, 1)));
}

// The texel pairs at p + a, p + b (one 128-bit half) and p + c, p + d (the other).
MOPO_AVX2 inline __m256i pairs(const std::uint32_t* p, int a, int b, int c, int d) {
  auto two = [](const std::uint32_t* x) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(x)); };
  __m128i lo = _mm_unpacklo_epi64(two(p + a), two(p + b)), hi = _mm_unpacklo_epi64(two(p + c), two(p + d));
  return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
}

// lo in the low 16 bits of each lane, hi in the high 16 bits.
MOPO_AVX2 inline __m256i pair(__m256i lo, __m256i hi) { return _mm256_blend_epi16(lo, _mm256_slli_epi32(hi, 16), 0xaa); }

// The eight pixels' taps from 16.16 texel coordinates, false when all of them are clear.
template <bool kTiled>
struct Sampler {
  const std::uint32_t *top, *bottom;  // a tap's row and the one below it, read two texels at a time
  __m256i stride, sMin, sMax, tMin, tMax;  // stride as the 16-bit pair (1, stride)
  __m256i across;  // tiles in a row as the 16-bit pair (1, tiles)

  MOPO_AVX2 bool sample(__m256i sv, __m256i tv, __m256i& colour) const {
    sv = _mm256_min_epi32(_mm256_max_epi32(sv, sMin), sMax);
    tv = _mm256_min_epi32(_mm256_max_epi32(tv, tMin), tMax);
    __m256i col = _mm256_srai_epi32(sv, 16), row = _mm256_srai_epi32(tv, 16);
    __m256i at;
    if constexpr (kTiled) {
      // Coordinates come bordered (one texel on): the tile's index and the place in it, each from a
      // pair of 16-bit lanes by one multiply-add.
      const __m256i inTile = _mm256_set1_epi32(TextureData::kTileSpan - 1);
      __m256i tile = _mm256_madd_epi16(pair(_mm256_srli_epi32(col, TextureData::kTileShift),
                                            _mm256_srli_epi32(row, TextureData::kTileShift)), across);
      at = _mm256_add_epi32(_mm256_slli_epi32(tile, TextureData::kSlotShift),
                            _mm256_madd_epi16(pair(_mm256_and_si256(col, inTile), _mm256_and_si256(row, inTile)), stride));
    } else {
      // Texel column and row (from -1, both far below 32768) as a pair of 16-bit lanes, so one
      // multiply-add gives column + row * stride.
      at = _mm256_madd_epi16(pair(col, row), stride);
    }
    // Each tap's texel and its right neighbour in one 64-bit load: pixels 0, 1, 4, 5 in one register
    // and 2, 3, 6, 7 in the other, so the split into left and right texels comes out in pixel order.
    // Plain loads: a gather instruction is slower than them on many CPUs.
    alignas(32) int i[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(i), at);
    __m256i top0 = pairs(top, i[0], i[1], i[4], i[5]), top1 = pairs(top, i[2], i[3], i[6], i[7]);
    __m256i bottom0 = pairs(bottom, i[0], i[1], i[4], i[5]), bottom1 = pairs(bottom, i[2], i[3], i[6], i[7]);
    __m256i a = left(top0, top1), b = right(top0, top1), c = left(bottom0, bottom1), d = right(bottom0, bottom1);
    __m256i any = _mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(c, d));
    if (_mm256_testz_si256(any, any)) return false;  // clear corners of a picture cost only the look
    __m256i flat = _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi32(a, b), _mm256_cmpeq_epi32(a, c)),
                                    _mm256_cmpeq_epi32(a, d));
    // Where all four taps are alike the filter gives the texel itself.
    colour = _mm256_movemask_epi8(flat) == -1 ? a : filter8(a, b, c, d, sv, tv);
    return true;
  }
};

// Taps stay inside the texture and its border wherever the coordinates run (they are held to the
// quad's limits), so the lanes past the end of a row read nothing outside it either.
template <bool kTinted, bool kTiled>
MOPO_AVX2 int bilinear(std::uint32_t* row, int count, const TextureData& texture, const QuadSetup& q, std::int32_t s,
                       std::int32_t t, std::int32_t ds, std::int32_t dt, const Tint& tint) {
  const int stride = texture.stride;
  // A tiled texture is read in bordered coordinates: one texel on, which leaves the fractions alone.
  const std::int32_t on = kTiled ? 65536 : 0;
  const std::uint32_t* base = kTiled ? texture.texels.data() : texture.at(0, 0);
  s += on, t += on;
  const Sampler<kTiled> sampler{base,
                                base + stride,
                                _mm256_set1_epi32(1 | (stride << 16)),
                                _mm256_set1_epi32(q.sMin + on),
                                _mm256_set1_epi32(q.sMax + on),
                                _mm256_set1_epi32(q.tMin + on),
                                _mm256_set1_epi32(q.tMax + on),
                                _mm256_set1_epi32(1 | (texture.tilesAcross << 16))};
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i stepS = _mm256_mullo_epi32(lane, _mm256_set1_epi32(ds)), stepT = _mm256_mullo_epi32(lane, _mm256_set1_epi32(dt));
  const TintFactors factors = factorsOf(tint);
  int done = 0;
  __m256i colour;
  for (; done + 8 <= count; done += 8, s += 8 * ds, t += 8 * dt)
    if (sampler.sample(_mm256_add_epi32(_mm256_set1_epi32(s), stepS), _mm256_add_epi32(_mm256_set1_epi32(t), stepT), colour))
      put8<kTinted>(row + done, colour, factors);
  if (done < count &&
      sampler.sample(_mm256_add_epi32(_mm256_set1_epi32(s), stepS), _mm256_add_epi32(_mm256_set1_epi32(t), stepT), colour))
    put8<kTinted, true>(row + done, colour, factors, firstLanes(count - done));
  return count;
}

template <bool kTinted>
MOPO_AVX2 int blit(std::uint32_t* row, int count, const std::uint32_t* src, const Tint& tint) {
  const TintFactors factors = factorsOf(tint);
  int done = 0;
  for (; done + 8 <= count; done += 8) {
    __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + done));
    if (!_mm256_testz_si256(c, c)) put8<kTinted>(row + done, c, factors);
  }
  if (done < count) {
    __m256i mask = firstLanes(count - done);
    __m256i c = _mm256_maskload_epi32(reinterpret_cast<const int*>(src + done), mask);
    if (!_mm256_testz_si256(c, c)) put8<kTinted, true>(row + done, c, factors, mask);
  }
  return count;
}

}  // namespace

int bilinearSpan(std::uint32_t* row, int count, const TextureData& texture, const QuadSetup& q, std::int32_t s,
                 std::int32_t t, std::int32_t ds, std::int32_t dt, const Tint& tint) {
  // Texel columns and rows go through 16-bit lanes; a texture too large for them is left to SSE2.
  if (texture.stride > 32767 || texture.height + 2 > 32767) return 0;
  if (texture.tiled())
    return tint.identity ? bilinear<false, true>(row, count, texture, q, s, t, ds, dt, tint)
                         : bilinear<true, true>(row, count, texture, q, s, t, ds, dt, tint);
  return tint.identity ? bilinear<false, false>(row, count, texture, q, s, t, ds, dt, tint)
                       : bilinear<true, false>(row, count, texture, q, s, t, ds, dt, tint);
}

int blitSpan(std::uint32_t* row, int count, const std::uint32_t* src, const Tint& tint) {
  return tint.identity ? blit<false>(row, count, src, tint) : blit<true>(row, count, src, tint);
}

#else

bool supported() { return false; }
int bilinearSpan(std::uint32_t*, int, const TextureData&, const QuadSetup&, std::int32_t, std::int32_t, std::int32_t,
                 std::int32_t, const Tint&) {
  return 0;
}
int blitSpan(std::uint32_t*, int, const std::uint32_t*, const Tint&) { return 0; }

#endif

}  // namespace mopo::raster::avx2
