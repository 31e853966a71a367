#include "engine/render/SoftwareRasterAvx512.h"

// As with the AVX2 loops, only these functions are compiled for AVX-512 (by attribute).
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define MOPO_RASTER_AVX512 1
#if !defined(__clang__)
// GCC 12's AVX-512 header warns about its own deliberately undefined registers.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#include <immintrin.h>
#endif

namespace mopo::raster::avx512 {

#if defined(MOPO_RASTER_AVX512)
#define MOPO_AVX512 __attribute__((target("avx2,avx512f,avx512bw,avx512vl")))

bool supported() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512vl");
}

namespace {

using V = __m512i;

// Channels in two halves of 16-bit lanes, red and blue, green and alpha, sixteen pixels a register.
MOPO_AVX512 inline V lowBytes(V v) { return _mm512_and_si512(v, _mm512_set1_epi32(0x00ff00ff)); }
MOPO_AVX512 inline V highBytes(V v) { return lowBytes(_mm512_srli_epi32(v, 8)); }
MOPO_AVX512 inline V twice16(V v) { return _mm512_or_si512(v, _mm512_slli_epi32(v, 16)); }

// Sixteen premultiplied pixels over sixteen opaque ones, the same sums as the one-pixel blend.
MOPO_AVX512 inline V over16(V src, V dst) {
  V sa = _mm512_srli_epi32(src, 24);
  V k = twice16(_mm512_sub_epi32(_mm512_set1_epi32(256), _mm512_add_epi32(sa, _mm512_srli_epi32(sa, 7))));
  V rb = _mm512_srli_epi16(_mm512_mullo_epi16(lowBytes(dst), k), 8);
  V ga = _mm512_and_si512(_mm512_mullo_epi16(highBytes(dst), k), _mm512_set1_epi32(static_cast<int>(0xff00ff00u)));
  return _mm512_or_si512(_mm512_add_epi32(src, _mm512_or_si512(rb, ga)), _mm512_set1_epi32(static_cast<int>(0xff000000u)));
}

struct TintFactors {
  V rb, ga;
};

MOPO_AVX512 inline TintFactors factorsOf(const Tint& t) {
  return {_mm512_set1_epi32(static_cast<int>(t.r | (t.b << 16))), _mm512_set1_epi32(static_cast<int>(t.g | (t.a << 16)))};
}

MOPO_AVX512 inline V tint16(V c, const TintFactors& f) {
  V rb = _mm512_srli_epi16(_mm512_mullo_epi16(lowBytes(c), f.rb), 8);
  V ga = _mm512_srli_epi16(_mm512_mullo_epi16(highBytes(c), f.ga), 8);
  return _mm512_or_si512(rb, _mm512_slli_epi16(ga, 8));
}

// Tints (when asked) and blends sixteen source pixels onto dst, in the lanes of `lanes` only. Clear
// source pixels leave theirs as they are, so their lanes are neither read nor written.
template <bool kTinted>
MOPO_AVX512 inline void put16(std::uint32_t* dst, V src, const TintFactors& f, __mmask16 lanes) {
  lanes &= _mm512_test_epi32_mask(src, src);
  if (!lanes) return;
  if constexpr (kTinted) src = tint16(src, f);
  _mm512_mask_storeu_epi32(dst, lanes, over16(src, _mm512_maskz_loadu_epi32(lanes, dst)));
}

MOPO_AVX512 inline __mmask16 firstLanes(int n) { return static_cast<__mmask16>(n >= 16 ? 0xffff : (1u << n) - 1); }

MOPO_AVX512 inline V column(V top, V bottom, V gy, V fy) {
  return _mm512_add_epi16(_mm512_mullo_epi16(top, gy), _mm512_mullo_epi16(bottom, fy));
}

// The unpacks and the pack work within 128-bit quarters alike, so the pixels come back in order.
MOPO_AVX512 inline V across(V left, V right, V wLo, V wHi) {
  const V round = _mm512_set1_epi32(1 << 13);
  V lo = _mm512_madd_epi16(_mm512_unpacklo_epi16(left, right), wLo);
  V hi = _mm512_madd_epi16(_mm512_unpackhi_epi16(left, right), wHi);
  lo = _mm512_srli_epi32(_mm512_add_epi32(lo, round), 14);
  hi = _mm512_srli_epi32(_mm512_add_epi32(hi, round), 14);
  return _mm512_packs_epi32(lo, hi);
}

// Column first, as the AVX2 loop does: the same totals as the one-pixel sampler.
MOPO_AVX512 inline V filter16(V tl, V tr, V bl, V br, V sv, V tv) {
  const V mask = _mm512_set1_epi32(0x7f), full = _mm512_set1_epi32(128);
  V fx = _mm512_and_si512(_mm512_srli_epi32(sv, 9), mask), fy = _mm512_and_si512(_mm512_srli_epi32(tv, 9), mask);
  V gy = twice16(_mm512_sub_epi32(full, fy)), fy2 = twice16(fy);
  V w = _mm512_or_si512(_mm512_sub_epi32(full, fx), _mm512_slli_epi32(fx, 16));
  V wLo = _mm512_unpacklo_epi32(w, w), wHi = _mm512_unpackhi_epi32(w, w);
  V rb = across(column(lowBytes(tl), lowBytes(bl), gy, fy2), column(lowBytes(tr), lowBytes(br), gy, fy2), wLo, wHi);
  V ga = across(column(highBytes(tl), highBytes(bl), gy, fy2), column(highBytes(tr), highBytes(br), gy, fy2), wLo, wHi);
  return _mm512_or_si512(rb, _mm512_slli_epi16(ga, 8));
}

// lo in the low 16 bits of each lane, hi in the high 16 bits.
MOPO_AVX512 inline V pair(V lo, V hi) { return _mm512_mask_blend_epi16(0xaaaaaaaau, lo, _mm512_slli_epi32(hi, 16)); }

// The texel pairs at p + a, p + b (one 128-bit half) and p + c, p + d (the other).
MOPO_AVX512 inline __m256i pairs(const std::uint32_t* p, int a, int b, int c, int d) {
  auto two = [](const std::uint32_t* x) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(x)); };
  __m128i lo = _mm_unpacklo_epi64(two(p + a), two(p + b)), hi = _mm_unpacklo_epi64(two(p + c), two(p + d));
  return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
}

// The first and the second texels of the pairs at p + at[0..7]: pixels 0, 1, 4, 5 come in one register
// and 2, 3, 6, 7 in the other, so the shuffles give them back in pixel order.
MOPO_AVX512 inline void split8(const std::uint32_t* p, const int* at, __m256i& first, __m256i& second) {
  const __m256 x = _mm256_castsi256_ps(pairs(p, at[0], at[1], at[4], at[5]));
  const __m256 y = _mm256_castsi256_ps(pairs(p, at[2], at[3], at[6], at[7]));
  first = _mm256_castps_si256(_mm256_shuffle_ps(x, y, _MM_SHUFFLE(2, 0, 2, 0)));
  second = _mm256_castps_si256(_mm256_shuffle_ps(x, y, _MM_SHUFFLE(3, 1, 3, 1)));
}

MOPO_AVX512 inline void split(const std::uint32_t* p, const int* at, V& first, V& second) {
  __m256i f0, s0, f1, s1;
  split8(p, at, f0, s0);
  split8(p, at + 8, f1, s1);
  first = _mm512_inserti64x4(_mm512_castsi256_si512(f0), f1, 1);
  second = _mm512_inserti64x4(_mm512_castsi256_si512(s0), s1, 1);
}

template <bool kTiled>
struct Sampler {
  const std::uint32_t *top, *bottom;
  V stride, sMin, sMax, tMin, tMax, across;

  // The sixteen pixels' taps, false when all of them are clear.
  MOPO_AVX512 bool sample(V sv, V tv, V& colour) const {
    sv = _mm512_min_epi32(_mm512_max_epi32(sv, sMin), sMax);
    tv = _mm512_min_epi32(_mm512_max_epi32(tv, tMin), tMax);
    V col = _mm512_srai_epi32(sv, 16), row = _mm512_srai_epi32(tv, 16);
    V at;
    if constexpr (kTiled) {
      const V inTile = _mm512_set1_epi32(TextureData::kTileSpan - 1);
      V tile = _mm512_madd_epi16(pair(_mm512_srli_epi32(col, TextureData::kTileShift),
                                      _mm512_srli_epi32(row, TextureData::kTileShift)), across);
      at = _mm512_add_epi32(_mm512_slli_epi32(tile, TextureData::kSlotShift),
                            _mm512_madd_epi16(pair(_mm512_and_si512(col, inTile), _mm512_and_si512(row, inTile)), stride));
    } else {
      at = _mm512_madd_epi16(pair(col, row), stride);
    }
    // Each tap's texel and its right neighbour in one 64-bit load, as the AVX2 loop reads them
    // (plain loads beat a gather here too), the halves of eight pixels each split into left and
    // right texels in pixel order.
    alignas(64) int i[16];
    _mm512_store_si512(reinterpret_cast<V*>(i), at);
    V a, b, c, d;
    split(top, i, a, b);
    split(bottom, i, c, d);
    V any = _mm512_or_si512(_mm512_or_si512(a, b), _mm512_or_si512(c, d));
    if (!_mm512_test_epi32_mask(any, any)) return false;
    const __mmask16 flat = _mm512_cmpeq_epi32_mask(a, b) & _mm512_cmpeq_epi32_mask(a, c) & _mm512_cmpeq_epi32_mask(a, d);
    colour = flat == 0xffff ? a : filter16(a, b, c, d, sv, tv);
    return true;
  }
};

template <bool kTinted, bool kTiled>
MOPO_AVX512 int bilinear(std::uint32_t* row, int count, const TextureData& texture, const QuadSetup& q, std::int32_t s,
                         std::int32_t t, std::int32_t ds, std::int32_t dt, const Tint& tint) {
  const int stride = texture.stride;
  const std::int32_t on = kTiled ? 65536 : 0;
  const std::uint32_t* base = kTiled ? texture.texels.data() : texture.at(0, 0);
  s += on, t += on;
  const Sampler<kTiled> sampler{base,
                                base + stride,
                                _mm512_set1_epi32(1 | (stride << 16)),
                                _mm512_set1_epi32(q.sMin + on),
                                _mm512_set1_epi32(q.sMax + on),
                                _mm512_set1_epi32(q.tMin + on),
                                _mm512_set1_epi32(q.tMax + on),
                                _mm512_set1_epi32(1 | (texture.tilesAcross << 16))};
  const V lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const V stepS = _mm512_mullo_epi32(lane, _mm512_set1_epi32(ds)), stepT = _mm512_mullo_epi32(lane, _mm512_set1_epi32(dt));
  const TintFactors factors = factorsOf(tint);
  V colour;
  // Lanes past the end sample too (their taps are held to the quad's limits) but are never stored.
  for (int done = 0; done < count; done += 16, s += 16 * ds, t += 16 * dt)
    if (sampler.sample(_mm512_add_epi32(_mm512_set1_epi32(s), stepS), _mm512_add_epi32(_mm512_set1_epi32(t), stepT), colour))
      put16<kTinted>(row + done, colour, factors, firstLanes(count - done));
  return count;
}

template <bool kTinted>
MOPO_AVX512 int blit(std::uint32_t* row, int count, const std::uint32_t* src, const Tint& tint) {
  const TintFactors factors = factorsOf(tint);
  for (int done = 0; done < count; done += 16) {
    const __mmask16 lanes = firstLanes(count - done);
    put16<kTinted>(row + done, _mm512_maskz_loadu_epi32(lanes, src + done), factors, lanes);
  }
  return count;
}

}  // namespace

int bilinearSpan(std::uint32_t* row, int count, const TextureData& texture, const QuadSetup& q, std::int32_t s,
                 std::int32_t t, std::int32_t ds, std::int32_t dt, const Tint& tint) {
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

}  // namespace mopo::raster::avx512
