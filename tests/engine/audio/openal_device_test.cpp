// The OpenAL back-end, driven through a loopback device that mixes only when the test asks, so
// it runs the same with or without a sound card.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/backends/OpenALDevice.h"
#include "engine/core/Log.h"
#include "tests/engine/audio/LoopbackDeviceTest.h"

namespace mopo::audio {
namespace {

// Drives the OpenAL device by rendering chosen lengths of output and checking loudness, positions
// and voice counts against a generated sine tone. Rendering is what moves playback on here, so
// each test's timing is the sum of its render calls and does not depend on the wall clock. One
// script of source calls also runs on both this device and the null device, and the recorded
// states must agree. The last test opens the default device instead, with standard error captured
// while it is created.
AudioClip toneClip(double seconds, double freq = 440.0) {
  AudioClip clip;
  clip.name = "tone";
  clip.samples.resize(static_cast<std::size_t>(seconds * kSampleRate));
  for (std::size_t i = 0; i < clip.samples.size(); ++i) {
    // Half of full scale leaves a wide gap between the 0.2 that tests take as sounding and the
    // tiny levels they take as silence.
    clip.samples[i] =
        0.5f *
        static_cast<float>(std::sin(2.0 * 3.14159265358979 * freq * static_cast<double>(i) / kSampleRate));
  }
  return clip;
}

class OpenALLoopbackTest : public LoopbackDeviceTest {
 protected:

  // Mixes `seconds` of output and returns its loudest sample.
  float render(double seconds) {
    const int frames = static_cast<int>(seconds * kSampleRate);
    // Output is interleaved stereo, two floats a frame, so 480 frames need 960.
    std::vector<float> out(static_cast<std::size_t>(frames) * 2);
    EXPECT_TRUE(device->renderLoopback(out.data(), frames));
    float peak = 0.0f;
    for (float s : out) peak = std::max(peak, std::fabs(s));
    return peak;
  }

  // A fixture member, so it outlives the sources that tests declare locally and point at it.
  AudioClip shortTone = toneClip(0.2);
};

TEST_F(OpenALLoopbackTest, PlaysUntilTheClipEndsAndFreesTheVoice) {
  AudioSource source(*device);
  source.setClip(&shortTone);
  source.play();
  EXPECT_GT(render(0.1), 0.2f);
  EXPECT_TRUE(source.isPlaying());
  EXPECT_NEAR(source.time(), 0.1, 0.01);

  // Brings the total to 0.25 s, past the 0.2 s clip, so the next render must be silent.
  render(0.15);
  EXPECT_FALSE(source.isPlaying());
  EXPECT_LT(render(0.05), 1e-4f);
  device->update(0.0);
  EXPECT_EQ(device->playingVoiceCount(), 0u);
}

TEST_F(OpenALLoopbackTest, ForgottenClipStopsAndCanPlayAgain) {
  AudioSource source(*device);
  source.setClip(&shortTone);
  device->preload(shortTone);
  source.play();
  // Stops the voice but leaves the source's clip pointer set, so the play below needs no second
  // setClip.
  device->forgetClip(shortTone);
  EXPECT_FALSE(source.isPlaying());
  source.play();  // uploads again
  EXPECT_GT(render(0.05), 0.2f);
}

TEST_F(OpenALLoopbackTest, PitchAboveTwoAppliesLive) {
  AudioClip longTone = toneClip(2.0);
  AudioSource source(*device);
  source.setClip(&longTone);
  source.play();
  render(0.1);
  source.setPitch(3.0f);
  render(0.1);
  // The position is in clip seconds: 0.1 s at pitch 1, then 0.1 s at pitch 3, makes 0.4. A pitch
  // held to 2 would give 0.3, outside the tolerance.
  EXPECT_NEAR(source.time(), 0.1 + 0.3, 0.02);
}

TEST_F(OpenALLoopbackTest, LoopOutlivesItsClipAndStopEndsIt) {
  AudioSource source(*device);
  source.setClip(&shortTone);
  source.setLoop(true);
  source.play();
  // Half a second is two and a half passes over the 0.2 s clip.
  EXPECT_GT(render(0.5), 0.2f);
  EXPECT_TRUE(source.isPlaying());
  source.stop();
  EXPECT_FALSE(source.isPlaying());
  EXPECT_LT(render(0.05), 1e-4f);
}

TEST_F(OpenALLoopbackTest, MuteAndListenerSilenceButKeepPlaying) {
  AudioSource source(*device);
  source.setClip(&shortTone);
  // The renders below add up to 0.26 s, longer than the clip, so without the loop the last one
  // would find it ended.
  source.setLoop(true);
  source.play();
  render(0.05);

  source.setMute(true);
  render(0.02);  // let the gain change settle
  EXPECT_LT(render(0.05), 1e-3f);
  EXPECT_TRUE(source.isPlaying());
  source.setMute(false);

  device->setListenerEnabled(false);
  // As after the mute, this output is thrown away so that the change of gain is not measured as
  // sound.
  render(0.02);
  EXPECT_LT(render(0.05), 1e-3f);
  EXPECT_TRUE(source.isPlaying());
  device->setListenerEnabled(true);
  render(0.02);
  EXPECT_GT(render(0.05), 0.2f);
}

TEST_F(OpenALLoopbackTest, PauseHoldsVoicesAndGameTimeDoesNot) {
  AudioClip longTone = toneClip(1.0);
  AudioSource playing(*device);
  playing.setClip(&longTone);
  playing.play();
  render(0.1);
  device->update(1000.0);  // game time means nothing to real output
  EXPECT_TRUE(playing.isPlaying());

  device->setPaused(true);
  AudioSource startedWhilePaused(*device);
  startedWhilePaused.setClip(&longTone);
  startedWhilePaused.play();
  // Nothing may sound, yet both sources count as playing: one holds its place at 0.1 s, the other
  // waits at exactly 0.
  EXPECT_LT(render(0.1), 1e-4f);
  EXPECT_TRUE(playing.isPlaying());
  EXPECT_TRUE(startedWhilePaused.isPlaying());
  EXPECT_NEAR(playing.time(), 0.1, 0.01);
  EXPECT_EQ(startedWhilePaused.time(), 0.0);

  device->setPaused(false);
  render(0.1);
  EXPECT_NEAR(playing.time(), 0.2, 0.01);
  EXPECT_NEAR(startedWhilePaused.time(), 0.1, 0.01);
}

TEST_F(OpenALLoopbackTest, OneShotsOverlapAndManyReuseSources) {
  AudioClip longTone = toneClip(1.0);
  AudioSource source(*device);
  source.setClip(&longTone);
  source.setLoop(true);
  source.play();
  // Asks for more voices than the device has while the loop holds one. The count must stop at the
  // limit and the one-shots must not take the loop's voice.
  for (std::size_t i = 0; i < kMaxVoices + 20; ++i) source.playOneShot(shortTone, 0.1f);
  EXPECT_EQ(source.clip(), &longTone);
  EXPECT_TRUE(source.isPlaying());
  EXPECT_EQ(device->playingVoiceCount(), kMaxVoices);

  // Outlasts the 0.2 s one-shots, so only the loop is left.
  render(0.3);
  device->update(0.0);
  EXPECT_EQ(device->playingVoiceCount(), 1u);
  // Each round renders longer than its one-shot, so every round needs a voice after the previous
  // one has ended.
  for (int round = 0; round < 3; ++round) {
    source.playOneShot(shortTone);
    render(0.25);
    device->update(0.0);
  }
  EXPECT_TRUE(source.isPlaying());
}

// What a caller can see after one step of the script, compared field by field between the two
// devices.
struct Observed {
  bool playing;
  double time;
  bool oneShot;
  std::size_t voices;
};

// One script of source calls, with `advance` moving the device's time on by some seconds.
template <class Advance>
std::vector<Observed> runScript(AudioDevice& device, Advance&& advance) {
  // Both clips are declared before the source, so they are destroyed after it.
  const AudioClip main = toneClip(0.5);
  const AudioClip shot = toneClip(0.15);
  AudioSource source(device);
  std::vector<Observed> seen;
  // Time moves first and the state is read afterwards, so each entry shows the result of the calls
  // made before that step.
  auto step = [&](double seconds) {
    advance(seconds);
    seen.push_back(
        {source.isPlaying(), source.time(), source.isPlayingOneShot(), device.playingVoiceCount()});
  };
  source.setClip(&main);
  source.setPitch(2.0f);
  source.play();
  // At pitch 2 the position reads 0.2 s after 0.1 s of output.
  step(0.1);
  source.playOneShot(shot);  // at pitch 2 it lasts 0.075 s
  step(0.05);
  // The one-shot is now 0.1 s old and over, while the main clip is at 0.4 of its 0.5 s.
  step(0.05);
  step(0.1);  // the clip ended at 0.25 s
  source.setLoop(true);
  source.setPitch(1.0f);
  source.play();
  step(0.2);
  device.setPaused(true);
  // The position must stay at the 0.2 s reached before the pause.
  step(0.3);
  device.setPaused(false);
  source.setMute(true);
  // Muted playback still advances: 0.2 + 0.4 = 0.6 s, which wraps to 0.1 s in the 0.5 s clip.
  step(0.4);  // wrapped past the end of the loop
  source.stop();
  step(0.1);
  return seen;
}

TEST_F(OpenALLoopbackTest, ReportsTheSameStateAsTheNullDevice) {
  NullAudioDevice null;
  double gameTime = 0.0;
  null.update(gameTime);
  // The null device is given the running total of game time, whereas the OpenAL one advances by
  // the seconds rendered and its update argument stays 0.
  const std::vector<Observed> expected = runScript(null, [&](double s) { null.update(gameTime += s); });
  const std::vector<Observed> actual = runScript(*device, [&](double s) {
    render(s);
    device->update(0.0);
  });
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    EXPECT_EQ(actual[i].playing, expected[i].playing);
    // Positions get 10 ms of slack, but the flags and voice counts must match exactly at every
    // step.
    EXPECT_NEAR(actual[i].time, expected[i].time, 0.01);
    EXPECT_EQ(actual[i].oneShot, expected[i].oneShot);
    EXPECT_EQ(actual[i].voices, expected[i].voices);
  }
}

// What the process writes to standard error while `body` runs.
template <class F>
std::string standardErrorOf(F&& body) {
  // Sends out text buffered earlier, which would otherwise land in the capture.
  std::fflush(stderr);
  std::FILE* capture = std::tmpfile();
  // Swapping the descriptor rather than the stream also catches libraries that write to descriptor
  // 2 directly. The duplicate keeps the real target for putting back.
  const int saved = ::dup(2);
  ::dup2(::fileno(capture), 2);
  body();
  // Must come before the descriptor is restored, or text still buffered from the body would go to
  // the real standard error and be missed.
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  std::string text;
  // The redirected descriptor shares its file offset with the capture, which therefore stands at
  // the end of what was written.
  std::rewind(capture);
  char buf[512];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, capture)) text.append(buf, n);
  // Closing a tmpfile also deletes it.
  std::fclose(capture);
  return text;
}

TEST(OpenALDefaultDevice, OpensOrFallsBackToNull) {
  // Machines without sound (CI) get the null device; either way the device must work, and the sound
  // libraries' probing must not spill into the player's terminal.
  std::unique_ptr<AudioDevice> device;
  // Only creation is captured, since that is when the sound libraries probe for hardware.
  const std::string spilled = standardErrorOf([&] { device = createAudioDevice(AudioBackend::Default); });
  EXPECT_EQ(spilled.find("ALSA lib"), std::string::npos) << spilled;
  EXPECT_EQ(spilled.find("AL lib"), std::string::npos) << spilled;
  ASSERT_NE(device, nullptr);
  const std::string backend = device->backendName();
  EXPECT_TRUE(backend == "openal" || backend == "null") << backend;
  AudioClip clip = toneClip(0.5);
  AudioSource source(*device);
  source.setClip(&clip);
  // Looping keeps the source playing however long a real device takes to reach the check.
  source.setLoop(true);
  source.play();
  device->update(0.0);
  EXPECT_TRUE(source.isPlaying());
  source.stop();
  EXPECT_FALSE(source.isPlaying());
}

}  // namespace
}  // namespace mopo::audio
