/*
 * Gathers a clip's samples, stored or streamed, and finds their peak. Neither function waits for a
 * clip still being made; the caller does that first.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>

namespace mopo::audio {

std::vector<float> allSamples(const AudioClip& clip) {
  if (!clip.stream) return clip.samples;
  std::vector<float> out(clip.frameCount() * static_cast<std::size_t>(std::max(1, clip.channels)));
  clip.stream->render(0, out);
  return out;
}

float peakLevel(const AudioClip& clip) {
  float peak = 0.0f;
  for (float s : allSamples(clip)) peak = std::max(peak, std::fabs(s));
  return peak;
}

}  // namespace mopo::audio
