/*
 * Turns linear progress into eased progress with one closed formula per curve, after clamping and
 * settling both ends.
 */
#include "engine/fx/Easing.h"

#include <cmath>

#include "engine/core/Math.h"

namespace mopo {

float ease(Ease curve, float t) {
  t = clamp01(t);
  // The end points are exact so a finished tween lands precisely on its target.
  if (t <= 0.f) return 0.f;
  // OutElastic needs this: its formula gives about 1.0005 at t = 1.
  if (t >= 1.f) return 1.f;
  switch (curve) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1.f - (1.f - t) * (1.f - t);
    // Two parabolas that meet at t = 0.5, where both give 0.5.
    case Ease::InOutQuad: return t < 0.5f ? 2.f * t * t : 1.f - 2.f * (1.f - t) * (1.f - t);
    case Ease::InOutSine: return 0.5f - 0.5f * std::cos(kPi * t);
    case Ease::OutBack: {
      constexpr float c1 = 1.70158f;
      constexpr float c3 = c1 + 1.f;
      float u = t - 1.f;
      // Rises past 1 before settling: t = 0.5 already gives about 1.09.
      return 1.f + c3 * u * u * u + c1 * u * u;
    }
    case Ease::OutElastic: {
      constexpr float c4 = 2.f * kPi / 3.f;
      return std::pow(2.f, -10.f * t) * std::sin((t * 10.f - 0.75f) * c4) + 1.f;
    }
  }
  return t;
}

}  // namespace mopo
