/*
 * Sends sound requests to a sound1 component and counts the voices playing in the audio engine to
 * see whether a request started a new sound or was dropped. The parameterised test takes one
 * operation through three requests: the first, a repeat one step later, and another after the clip
 * has run out. A second test mixes operations on one source. The count covers the whole runtime,
 * so nothing else in the scene may be sounding.
 */
#include "game/ride/sound1.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioSourceComponent.h"
#include "tests/scenes/game/ride/RideTestScene.h"
#include "scenes/sounds/GameSounds.h"

namespace mopo {
namespace {

// waitsWhilePlaying marks the operations that drop a request while the source is busy; the clip is
// named so that the test can work out how long to wait.
struct SoundCase {
  const char* op;
  std::string_view clip;
  bool waitsWhilePlaying;
};

class EventSoundTest : public ::testing::TestWithParam<SoundCase> {};

// Asked twice in quick succession, a waiting sound plays once and the others play twice; once the
// sound is over the next request plays again.
TEST_P(EventSoundTest, PlaysOnceAndWaitsOnlyWhereItShould) {
  const SoundCase c = GetParam();
  test::RideTestScene world;
  GameObject& o = world.object("sound1");
  o.addComponent<AudioSourceComponent>();
  auto& s = o.addComponent<sound1>();
  s.tuuliaani = &world.clip(sounds::kWind);
  s.stompaani = &world.clip(sounds::kStomp);
  s.mitalivaihto = &world.clip(sounds::kMedalChime);
  s.drill = &world.clip(sounds::kDrill);
  s.cash = &world.clip(sounds::kCashRegister);
  s.turbovislaus = &world.clip(sounds::kTurboBlowOff);
  world.steps(1);
  auto voices = [&] { return world.runtime.audio().playingVoiceCount(); };

  ASSERT_TRUE(o.send(c.op));
  EXPECT_EQ(voices(), 1u);
  // A single step keeps the first sound going when the second request arrives.
  world.steps(1);
  ASSERT_TRUE(o.send(c.op));
  EXPECT_EQ(voices(), c.waitsWhilePlaying ? 1u : 2u);

  const double length = world.clip(c.clip).lengthSeconds();
  // Turns the clip length into steps of 0.02 s, rounds up and adds three spare ones: 1.01 s gives
  // 51 + 3 = 54 steps.
  world.steps(static_cast<int>(std::ceil(length / 0.02)) + 3);
  // Silence has to be established first, or the count of 1 below could come from an old voice.
  ASSERT_EQ(voices(), 0u);
  ASSERT_TRUE(o.send(c.op));
  EXPECT_EQ(voices(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Operations, EventSoundTest,
                         ::testing::Values(SoundCase{"soitatuuli", sounds::kWind, true},
                                           SoundCase{"soitastomp", sounds::kStomp, true},
                                           SoundCase{"soitacash", sounds::kCashRegister, true},
                                           SoundCase{"soitamitalinvaihto", sounds::kMedalChime, true},
                                           SoundCase{"soitaturbo", sounds::kTurboBlowOff, false},
                                           SoundCase{"soitadrill", sounds::kDrill, false}),
                         [](const auto& info) { return std::string(info.param.op); });

// A waiting sound also waits for a different one still sounding on the same source.
TEST(EventSound, MedalChangeWaitsForTheWind) {
  test::RideTestScene world;
  GameObject& o = world.object("sound1");
  o.addComponent<AudioSourceComponent>();
  auto& s = o.addComponent<sound1>();
  s.tuuliaani = &world.clip(sounds::kWind);
  s.mitalivaihto = &world.clip(sounds::kMedalChime);
  s.turbovislaus = &world.clip(sounds::kTurboBlowOff);
  world.steps(1);
  s.soitatuuli();
  // The wind holds the source, so the chime is dropped and the count stays at 1; the turbo sound
  // does not wait and makes it 2.
  s.soitamitalinvaihto();
  EXPECT_EQ(world.runtime.audio().playingVoiceCount(), 1u);
  s.soitaturbo();
  EXPECT_EQ(world.runtime.audio().playingVoiceCount(), 2u);
}

}  // namespace
}  // namespace mopo
