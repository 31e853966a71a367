#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>

namespace mopo::audio {

float peakLevel(const AudioClip& clip) {
  float peak = 0.0f;
  for (float s : clip.samples) peak = std::max(peak, std::fabs(s));
  return peak;
}

}  // namespace mopo::audio
