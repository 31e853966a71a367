#pragma once
// A sound held in memory: interleaved float PCM in [-1, 1], ready to hand to a device.
#include <cstddef>
#include <future>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace mopo::audio {

inline constexpr int kSampleRate = 44100;

// Samples made on demand a block at a time, for long loops not worth holding whole. Frames wrap:
// render() from any frame past the end goes on from the start. One caller at a time.
class ClipStream {
 public:
  virtual ~ClipStream() = default;
  virtual std::size_t frameCount() const = 0;
  virtual void render(std::size_t fromFrame, std::span<float> out) = 0;  // interleaved, like samples
};

struct AudioClip {
  std::string name;
  int sampleRate = kSampleRate;
  int channels = 1;            // 1 = mono, 2 = interleaved stereo
  bool loopable = false;       // written so the last sample runs smoothly into the first
  std::vector<float> samples;  // frames * channels values; empty when streamed
  // When set, the sound comes from here instead of `samples`.
  std::shared_ptr<ClipStream> stream;
  // Set while another thread may still be making the sound (all but the name): whoever plays the
  // clip waits for it first.
  std::shared_future<void> making;

  void waitUntilMade() const {
    if (making.valid()) making.wait();
  }

  std::size_t frameCount() const {
    if (stream) return stream->frameCount();
    return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
  }
  double lengthSeconds() const {
    return sampleRate > 0 ? static_cast<double>(frameCount()) / sampleRate : 0.0;
  }
  bool empty() const { return frameCount() == 0; }
};

// Every sample, made whole from the stream if the clip has one: for tools and tests.
std::vector<float> allSamples(const AudioClip& clip);

// Largest absolute sample value; 1.0 or less means the clip does not clip.
float peakLevel(const AudioClip& clip);

}  // namespace mopo::audio
