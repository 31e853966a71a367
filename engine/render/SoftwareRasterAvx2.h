#pragma once
// The eight-pixel AVX2 loops of the software raster, for CPUs that have AVX2 (asked at run time: the
// rest of the game is built for any x86-64). Each takes a run of pixels along one row, the end of
// the run in a masked group of eight, and returns how many it did: all of them, or none where the
// build has no AVX2 code (or a texture is too large for its 16-bit lanes). They give the same
// pixels as the narrower loops.
#include <cstdint>

#include "engine/render/SoftwareRaster.h"

namespace mopo::raster::avx2 {

// True when this CPU (and its operating system) runs AVX2 code.
bool supported();

// Bilinear taps along a row from 16.16 texel coordinates (s, t) stepping by (ds, dt) a pixel, tinted
// and blended onto row[0..count).
int bilinearSpan(std::uint32_t* row, int count, const TextureData& texture, const QuadSetup& q, std::int32_t s,
                 std::int32_t t, std::int32_t ds, std::int32_t dt, const Tint& tint);

// Texels src[0..count) tinted and blended onto row[0..count).
int blitSpan(std::uint32_t* row, int count, const std::uint32_t* src, const Tint& tint);

}  // namespace mopo::raster::avx2
