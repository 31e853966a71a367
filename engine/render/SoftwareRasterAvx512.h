#pragma once
// The sixteen-pixel AVX-512 loops of the software raster, for CPUs that have AVX-512 F and BW (asked
// at run time, like the AVX2 ones). Each takes a run of pixels along one row, the end of the run
// under a lane mask, and returns how many it did: all of them, or none where the build has no
// AVX-512 code (or a texture is too large for its 16-bit lanes). They give the same pixels as the
// narrower loops.
#include <cstdint>

#include "engine/render/SoftwareRaster.h"

namespace mopo::raster::avx512 {

// True when this CPU (and its operating system) runs AVX-512 F and BW code.
bool supported();

// Bilinear taps along a row from 16.16 texel coordinates (s, t) stepping by (ds, dt) a pixel, tinted
// and blended onto row[0..count).
int bilinearSpan(std::uint32_t* row, int count, const TextureData& texture, const QuadSetup& q, std::int32_t s,
                 std::int32_t t, std::int32_t ds, std::int32_t dt, const Tint& tint);

// Texels src[0..count) tinted and blended onto row[0..count).
int blitSpan(std::uint32_t* row, int count, const std::uint32_t* src, const Tint& tint);

}  // namespace mopo::raster::avx512
