// Tunes made a block at a time must be the very samples of the whole loop, wherever the blocks fall.
#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <vector>

#include "engine/audio/MusicSequencer.h"
#include "scenes/sounds/GameSounds.h"
#include "scenes/sounds/Tunes.h"

namespace mopo::sounds {
namespace {

// Streams `count` frames from `from` in blocks of `block`.
std::vector<float> stream(audio::TuneStream& s, std::size_t from, std::size_t count, std::size_t block) {
  std::vector<float> out(count);
  for (std::size_t done = 0; done < count; done += block)
    s.render(from + done, std::span<float>(out).subspan(done, std::min(block, count - done)));
  return out;
}

bool sameBits(const float* a, const float* b, std::size_t n) {
  return std::memcmp(a, b, n * sizeof(float)) == 0;
}

TEST(TuneStream, EveryTuneStreamsTheWholeRenderBitForBit) {
  for (std::size_t i = 0; i < kMusicCount; ++i) {
    SCOPED_TRACE(i);
    const audio::AudioClip whole = audio::renderTune(tune(i), "t");
    audio::TuneStream s(tune(i));
    ASSERT_EQ(s.frameCount(), whole.frameCount());
    const std::vector<float> streamed = stream(s, 0, whole.frameCount(), 32768);
    EXPECT_TRUE(sameBits(streamed.data(), whole.samples.data(), whole.frameCount()));
  }
}

// Odd block sizes, a start mid-loop and blocks that run across the loop's end and on into the start.
TEST(TuneStream, BlocksAnywhereAndAcrossTheEndMatchTheLoop) {
  const audio::AudioClip whole = audio::renderTune(tune(3), "t");
  const std::size_t n = whole.frameCount();
  struct Case {
    std::size_t from, count, block;
  };
  for (const Case c : {Case{0, 5000, 1}, Case{n - 3000, 9000, 4410}, Case{n - 1, 3, 2}, Case{2 * n + 77, 50000, 22050},
                       Case{12345, 100000, 44100}}) {
    SCOPED_TRACE(c.from);
    audio::TuneStream s(tune(3));
    const std::vector<float> got = stream(s, c.from, c.count, c.block);
    for (std::size_t k = 0; k < c.count; ++k) {
      ASSERT_EQ(got[k], whole.samples[(c.from + k) % n]) << "frame " << k;
    }
  }
}

}  // namespace
}  // namespace mopo::sounds
