// Streamed clips: made a block at a time as they play, heard the same as the clip held whole, on
// both back-ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/audio/WavFile.h"
#include "engine/backends/OpenALDevice.h"
#include "engine/core/Log.h"
#include "tests/engine/audio/LoopbackDeviceTest.h"

namespace mopo::audio {
namespace {

// A tone whose every frame can be told apart, with a count of what was asked for.
struct ToneStream final : ClipStream {
  explicit ToneStream(std::size_t frames) : frames(frames) {}
  static float at(std::size_t frame) {
    return 0.5f * static_cast<float>(std::sin(0.031 * static_cast<double>(frame) + 0.0001 * static_cast<double>(frame * frame % 977)));
  }
  std::size_t frameCount() const override { return frames; }
  void render(std::size_t from, std::span<float> out) override {
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = at((from + i) % frames);
    framesMade += out.size();
  }
  std::size_t frames;
  std::size_t framesMade = 0;
};

struct Clips {
  explicit Clips(double seconds) : tone(std::make_shared<ToneStream>(static_cast<std::size_t>(seconds * kSampleRate))) {
    streamed.name = held.name = "tone";
    streamed.stream = tone;
    held.samples.resize(tone->frames);
    for (std::size_t i = 0; i < tone->frames; ++i) held.samples[i] = ToneStream::at(i);
  }
  std::shared_ptr<ToneStream> tone;
  AudioClip streamed, held;
};

class StreamedOnOpenAL : public LoopbackDeviceTest {
 protected:
  // Mixes `seconds` in steps of a frame of 50 ms, updating the device between them as the game does.
  std::vector<float> play(double seconds) {
    std::vector<float> out;
    const int step = kSampleRate / 20;
    for (int done = 0; done < static_cast<int>(seconds * kSampleRate); done += step) {
      std::vector<float> part(static_cast<std::size_t>(step) * 2);
      EXPECT_TRUE(device->renderLoopback(part.data(), step));
      out.insert(out.end(), part.begin(), part.end());
      device->update(0.0);
    }
    return out;
  }
  // Plays `clip` from its start for `seconds`, alone.
  std::vector<float> hear(const AudioClip& clip, double seconds, bool loop) {
    AudioSource source(*device);
    source.setClip(&clip);
    source.setLoop(loop);
    source.play();
    return play(seconds);
  }
  static float largestDifference(const std::vector<float>& a, const std::vector<float>& b) {
    float worst = 0.0f;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) worst = std::max(worst, std::fabs(a[i] - b[i]));
    return worst;
  }

};

// Looping across the end several times, once or not at all: the same output as the held clip.
TEST_F(StreamedOnOpenAL, SoundsLikeTheHeldClipAcrossTheLoopEnd) {
  struct Case {
    double clipSeconds, playSeconds;
    bool loop;
  };
  for (const Case c : {Case{0.7, 3.0, true}, Case{1.3, 2.0, false}, Case{3.0, 1.0, true}}) {
    SCOPED_TRACE(c.clipSeconds);
    Clips clips(c.clipSeconds);
    const std::vector<float> streamed = hear(clips.streamed, c.playSeconds, c.loop);
    const std::vector<float> held = hear(clips.held, c.playSeconds, c.loop);
    ASSERT_EQ(streamed.size(), held.size());
    EXPECT_EQ(largestDifference(streamed, held), 0.0f);
    EXPECT_GT(*std::max_element(streamed.begin(), streamed.end()), 0.2f);
  }
}

TEST_F(StreamedOnOpenAL, KeepsOnlyAFewBlocksAheadAndReportsItsPosition) {
  Clips clips(30.0);
  AudioSource source(*device);
  source.setClip(&clips.streamed);
  source.setLoop(true);
  source.play();
  play(1.0);
  EXPECT_NEAR(source.time(), 1.0, 0.06);
  EXPECT_LE(clips.tone->framesMade, static_cast<std::size_t>(3.5 * kSampleRate)) << "made too far ahead";
  EXPECT_GE(clips.tone->framesMade, static_cast<std::size_t>(1.0 * kSampleRate));
}

TEST_F(StreamedOnOpenAL, EndsFreesItsVoiceAndRestartsFromTheStart) {
  Clips clips(0.4);
  AudioSource source(*device);
  source.setClip(&clips.streamed);
  source.play();
  play(0.6);
  EXPECT_FALSE(source.isPlaying());
  EXPECT_EQ(device->playingVoiceCount(), 0u);

  // Stopped partway and started again, it plays its start again.
  source.play();
  play(0.2);
  source.stop();
  EXPECT_FALSE(source.isPlaying());
  source.play();
  const std::vector<float> again = play(0.3);
  source.stop();
  const std::vector<float> fresh = hear(clips.held, 0.3, false);
  EXPECT_EQ(largestDifference(again, fresh), 0.0f);
}

// The null device keeps a streamed clip's state and position without making any sound.
TEST(StreamedOnNull, PlaysLoopsAndEndsOnGameTime) {
  Clips clips(2.0);
  NullAudioDevice device;
  AudioSource source(device);
  source.setClip(&clips.streamed);
  source.setLoop(true);
  device.update(0.0);
  source.play();
  device.update(1.5);
  EXPECT_NEAR(source.time(), 1.5, 1e-9);
  device.update(2.5);
  EXPECT_NEAR(source.time(), 0.5, 1e-9) << "loops across the end";
  source.setLoop(false);
  device.update(4.5);
  EXPECT_FALSE(source.isPlaying());
  EXPECT_EQ(clips.tone->framesMade, 0u);
}

// A streamed clip written out is the whole sound, not an empty file.
TEST(StreamedClip, WritesAsAWholeWav) {
  Clips clips(0.5);
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "mopo_streamed_clip_test.wav";
  ASSERT_TRUE(writeWav(clips.streamed, path.string()));
  EXPECT_EQ(std::filesystem::file_size(path), 44u + 2u * clips.tone->frames);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace mopo::audio
