// AudioSource on the null device: what plays, for how long, over game time.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/core/Log.h"

namespace mopo::audio {
namespace {

// Silence is enough here: the tests look at timing, voice counts and gain, and the gain comes from
// the settings, not from the samples.
AudioClip silentClip(double seconds, const char* name = "test") {
  AudioClip clip;
  clip.name = name;
  clip.samples.assign(static_cast<std::size_t>(seconds * kSampleRate), 0.0f);
  return clip;
}

class NullSourceTest : public ::testing::Test {
 protected:
  // update() takes the absolute game time, not a step, so each test starts from a known zero.
  NullSourceTest() { device.update(0.0); }

  NullAudioDevice device;
  // Sources are given the address of a clip, so the clips live in the fixture and outlast the
  // sources made inside the tests.
  AudioClip oneSecond = silentClip(1.0, "one");
  AudioClip quarter = silentClip(0.25, "quarter");
};

// One pitch and the game time a one-second clip lasts at it, which is 1 / pitch.
struct PitchCase {
  float pitch;
  double expectedSeconds;
};

class PlayLengthTest : public NullSourceTest, public ::testing::WithParamInterface<PitchCase> {};

TEST_P(PlayLengthTest, PlaysForClipLengthOverPitchOfGameTime) {
  const PitchCase c = GetParam();
  AudioSource source(device);
  source.setClip(&oneSecond);
  source.setPitch(c.pitch);
  device.update(10.0);  // play starts at the device's current game time, not at zero
  source.play();
  EXPECT_TRUE(source.isPlaying());

  // time() is the position in the clip, not the time elapsed. At pitch 2 this is 0.49 s of game
  // time, which is 0.98 s into the clip.
  device.update(10.0 + c.expectedSeconds * 0.98);
  EXPECT_TRUE(source.isPlaying());
  EXPECT_NEAR(source.time(), 0.98, 1e-6);

  // Just past the end the voice is given back and the position returns to zero, without a call to
  // stop().
  device.update(10.0 + c.expectedSeconds * 1.02);
  EXPECT_FALSE(source.isPlaying());
  EXPECT_EQ(source.time(), 0.0);
  EXPECT_EQ(device.playingVoiceCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Pitches, PlayLengthTest,
                         ::testing::Values(PitchCase{1.0f, 1.0}, PitchCase{2.0f, 0.5}, PitchCase{0.5f, 2.0},
                                           PitchCase{3.0f, 1.0 / 3.0}));

TEST_F(NullSourceTest, LoopKeepsPlayingAndWrapsItsTime) {
  AudioSource source(device);
  source.setClip(&oneSecond);
  source.setLoop(true);
  source.play();
  // The last update is at 10.05 s, ten full passes plus 0.05 s. The offset keeps the updates away
  // from the exact wrap point, where rounding could go either way.
  for (int frame = 1; frame <= 100; ++frame) device.update(frame * 0.1 + 0.05);
  EXPECT_TRUE(source.isPlaying());
  EXPECT_NEAR(source.time(), 0.05, 1e-6);

  // Turning the loop off lets the current pass finish.
  source.setLoop(false);
  // The current pass began at 10.0, so it is still running at 10.9 and over at 11.1.
  device.update(10.9);
  EXPECT_TRUE(source.isPlaying());
  device.update(11.1);
  EXPECT_FALSE(source.isPlaying());
}

TEST_F(NullSourceTest, StopEndsAtOnceAndPlayRestartsFromTheBeginning) {
  AudioSource source(device);
  source.setClip(&oneSecond);
  source.play();
  device.update(0.6);
  source.play();  // restart
  EXPECT_EQ(source.time(), 0.0);
  // Without the restart at 0.6 the clip would have ended at 1.0.
  device.update(1.5);
  EXPECT_TRUE(source.isPlaying());  // 0.9 s into the restarted clip

  source.stop();
  EXPECT_FALSE(source.isPlaying());
  EXPECT_EQ(device.playingVoiceCount(), 0u);
  source.stop();  // harmless when already stopped
}

TEST_F(NullSourceTest, FrozenGameTimeHoldsEverything) {
  AudioSource source(device);
  source.setClip(&oneSecond);
  device.update(2.0);
  source.play();
  device.update(2.5);
  // Repeating the same time must add nothing, not even a small rounding drift over a thousand
  // frames.
  for (int frame = 0; frame < 1000; ++frame) device.update(2.5);  // time scale 0
  EXPECT_TRUE(source.isPlaying());
  EXPECT_NEAR(source.time(), 0.5, 1e-9);
}

TEST_F(NullSourceTest, PausedDeviceHoldsVoicesWhileGameTimeRuns) {
  AudioSource source(device);
  source.setClip(&oneSecond);
  source.play();
  device.update(0.5);
  device.setPaused(true);
  // The 4.5 s that pass here are lost to the voice, but the device still has to note the new time,
  // or they would be added on resuming.
  device.update(5.0);
  EXPECT_TRUE(source.isPlaying());
  EXPECT_NEAR(source.time(), 0.5, 1e-9);
  EXPECT_EQ(device.audibleGain(), 0.0f);

  device.setPaused(false);
  // Only the 0.4 s since the last update count, so the position goes from 0.5 to 0.9; at 5.6 it
  // would be 1.1, past the end.
  device.update(5.4);
  EXPECT_NEAR(source.time(), 0.9, 1e-9);
  device.update(5.6);
  EXPECT_FALSE(source.isPlaying());
}

TEST_F(NullSourceTest, PitchChangesApplyToAPlayingClip) {
  AudioSource source(device);
  source.setClip(&oneSecond);
  source.play();
  device.update(0.5);
  source.setPitch(2.0f);  // the remaining half second now takes a quarter
  // The new end is 0.5 + 0.5 / 2 = 0.75 s, so the two updates fall on either side of it.
  device.update(0.7);
  EXPECT_TRUE(source.isPlaying());
  device.update(0.76);
  EXPECT_FALSE(source.isPlaying());
}

TEST_F(NullSourceTest, OneShotOverlapsWithoutTouchingTheClip) {
  AudioSource source(device);
  source.setClip(&oneSecond);
  source.play();
  device.update(0.1);
  source.playOneShot(quarter, 0.5f);
  source.playOneShot(quarter, 0.5f);  // overlapping copies of the same clip

  EXPECT_EQ(source.clip(), &oneSecond);
  EXPECT_TRUE(source.isPlaying());
  EXPECT_TRUE(source.isPlayingOneShot());
  EXPECT_EQ(device.playingVoiceCount(), 3u);
  EXPECT_NEAR(source.time(), 0.1, 1e-9);  // the clip was not restarted

  // The one-shots began at 0.1 and last 0.25 s, so they ended at 0.35; the clip runs on to 1.0.
  device.update(0.4);
  EXPECT_FALSE(source.isPlayingOneShot());
  EXPECT_TRUE(source.isPlaying());
  device.update(1.05);
  EXPECT_FALSE(source.isPlaying());
}

TEST_F(NullSourceTest, StopAlsoEndsOneShotsButDestructionLetsThemRingOut) {
  {
    AudioSource source(device);
    source.setClip(&oneSecond);
    source.play();
    source.playOneShot(quarter);
    source.stop();
    EXPECT_EQ(device.playingVoiceCount(), 0u);
  }
  {
    // A looping clip would not end by itself, so its voice can only be gone because the source's
    // destructor stopped it.
    AudioSource source(device);
    source.setClip(&oneSecond);
    source.setLoop(true);
    source.play();
    source.playOneShot(quarter);
  }
  EXPECT_EQ(device.playingVoiceCount(), 1u);  // the looping clip stopped, the one-shot did not
  device.update(0.3);
  EXPECT_EQ(device.playingVoiceCount(), 0u);
}

TEST_F(NullSourceTest, MuteAndListenerSilenceWithoutChangingState) {
  AudioSource source(device);
  source.setClip(&oneSecond);
  source.setVolume(0.8f);
  source.play();
  source.playOneShot(quarter, 0.5f);
  // A one-shot's own volume is multiplied by the source's: 0.8 for the clip plus 0.8 * 0.5 = 0.4
  // for the one-shot.
  EXPECT_FLOAT_EQ(device.audibleGain(), 0.8f + 0.4f);

  source.setMute(true);
  device.update(0.1);
  EXPECT_TRUE(source.isMuted());
  EXPECT_TRUE(source.isPlaying());
  EXPECT_NEAR(source.time(), 0.1, 1e-9);
  EXPECT_EQ(device.audibleGain(), 0.0f);

  source.setMute(false);
  // The gain is back without an update in between. The updates here stay below 0.25 s, so the
  // one-shot is still sounding and the sum is 1.2 again.
  EXPECT_FLOAT_EQ(device.audibleGain(), 1.2f);

  device.setListenerEnabled(false);
  device.update(0.2);
  EXPECT_EQ(device.audibleGain(), 0.0f);
  EXPECT_NEAR(source.time(), 0.2, 1e-9);
  device.setListenerEnabled(true);
  EXPECT_FLOAT_EQ(device.audibleGain(), 1.2f);
}

// A value outside the range is replaced by the nearer limit, not ignored.
TEST_F(NullSourceTest, OutOfRangeSettingsAreClamped) {
  AudioSource source(device);
  source.setVolume(3.0f);
  EXPECT_EQ(source.volume(), 1.0f);
  source.setVolume(-1.0f);
  EXPECT_EQ(source.volume(), 0.0f);
  source.setPitch(0.0f);
  EXPECT_EQ(source.pitch(), kMinPitch);
  source.setPitch(100.0f);
  EXPECT_EQ(source.pitch(), kMaxPitch);
}

TEST_F(NullSourceTest, NothingToPlayIsNotPlaying) {
  AudioSource source(device);
  source.play();  // no clip
  EXPECT_FALSE(source.isPlaying());
  // A clip with no samples is treated like no clip: it takes no voice.
  AudioClip empty;
  source.setClip(&empty);
  source.play();
  EXPECT_FALSE(source.isPlaying());
  source.playOneShot(empty);
  EXPECT_FALSE(source.isPlayingOneShot());
}

TEST_F(NullSourceTest, ChangingTheClipStopsTheOldOne) {
  AudioSource source(device);
  source.setClip(&oneSecond);
  source.play();
  // The new clip does not start by itself; it needs its own play().
  source.setClip(&quarter);
  EXPECT_FALSE(source.isPlaying());
  EXPECT_EQ(device.playingVoiceCount(), 0u);
}

TEST_F(NullSourceTest, MovedSourceKeepsItsVoice) {
  AudioSource first(device);
  first.setClip(&oneSecond);
  first.play();
  // The voice changes owner: it is neither stopped nor doubled, and stop() on the new source
  // reaches it.
  AudioSource second = std::move(first);
  EXPECT_TRUE(second.isPlaying());
  EXPECT_EQ(device.playingVoiceCount(), 1u);
  second.stop();
  EXPECT_EQ(device.playingVoiceCount(), 0u);
}

TEST_F(NullSourceTest, FullDeviceGivesUpTheOldestOneShotNotALoop) {
  AudioSource engine(device);
  engine.setClip(&oneSecond);
  engine.setLoop(true);
  engine.play();
  AudioSource effects(device);
  // With the loop this asks for 11 voices more than the device has. No update runs, so none can
  // finish by itself, and the loop is the oldest voice yet must survive.
  for (std::size_t i = 0; i < kMaxVoices + 10; ++i) effects.playOneShot(quarter);

  EXPECT_EQ(device.playingVoiceCount(), kMaxVoices);
  EXPECT_TRUE(engine.isPlaying());
  EXPECT_TRUE(effects.isPlayingOneShot());
}

TEST(AudioDeviceFactory, HeadlessGivesTheNullDeviceWithOneInfoLine) {
  int lines = 0;
  log::setSink([&](log::Level level, std::string_view) { lines += level == log::Level::Info ? 1 : 0; });
  const std::unique_ptr<AudioDevice> device = createAudioDevice(AudioBackend::Headless);
  // The sink refers to a local variable, so it is removed before the ASSERT below can leave the
  // test early.
  log::setSink(nullptr);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(std::string(device->backendName()), "null");
  EXPECT_EQ(lines, 1);
}

}  // namespace
}  // namespace mopo::audio
