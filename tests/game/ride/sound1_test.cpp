/*
 * Counts playing voices to check when a repeated request for an event sound starts another one.
 * Each test puts an audio source and a `sound1` on one object, hands over the clips, runs a step
 * and then makes its requests. The parameterised test repeats one sound by operation name, and the
 * last test mixes different sounds on one source.
 */
#include "game/ride/sound1.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioSourceComponent.h"
#include "game/ride/RideTestScene.h"

namespace mopo {
namespace {

// The operation name is both what is sent and the name of the test case. The clip is needed only
// for its length.
struct SoundCase {
  const char* op;
  audio::ClipId clip;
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
  s.tuuliaani = &world.clip(audio::ClipId::Wind);
  s.stompaani = &world.clip(audio::ClipId::Stomp);
  s.mitalivaihto = &world.clip(audio::ClipId::MedalChime);
  s.drill = &world.clip(audio::ClipId::Drill);
  s.cash = &world.clip(audio::ClipId::CashRegister);
  s.turbovislaus = &world.clip(audio::ClipId::TurboBlowOff);
  world.steps(1);
  auto voices = [&] { return world.runtime.audio().playingVoiceCount(); };

  ASSERT_TRUE(o.send(c.op));
  EXPECT_EQ(voices(), 1u);
  // One step separates the requests, so the second arrives while the first voice is still
  // sounding.
  world.steps(1);
  ASSERT_TRUE(o.send(c.op));
  EXPECT_EQ(voices(), c.waitsWhilePlaying ? 1u : 2u);

  const double length = world.clip(c.clip).lengthSeconds();
  // Rounds the clip up to whole steps of 0.02 s, so half a second gives 25 + 3 = 28. The spare
  // steps also cover an overlapping second voice, which began a step later.
  world.steps(static_cast<int>(std::ceil(length / 0.02)) + 3);
  ASSERT_EQ(voices(), 0u);
  ASSERT_TRUE(o.send(c.op));
  EXPECT_EQ(voices(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Operations, EventSoundTest,
                         ::testing::Values(SoundCase{"soitatuuli", audio::ClipId::Wind, true},
                                           SoundCase{"soitastomp", audio::ClipId::Stomp, true},
                                           SoundCase{"soitacash", audio::ClipId::CashRegister, true},
                                           SoundCase{"soitamitalinvaihto", audio::ClipId::MedalChime, true},
                                           SoundCase{"soitaturbo", audio::ClipId::TurboBlowOff, false},
                                           SoundCase{"soitadrill", audio::ClipId::Drill, false}),
                         [](const auto& info) { return std::string(info.param.op); });

// A waiting sound also waits for a different one still sounding on the same source.
TEST(EventSound, MedalChangeWaitsForTheWind) {
  test::RideTestScene world;
  GameObject& o = world.object("sound1");
  o.addComponent<AudioSourceComponent>();
  auto& s = o.addComponent<sound1>();
  s.tuuliaani = &world.clip(audio::ClipId::Wind);
  s.mitalivaihto = &world.clip(audio::ClipId::MedalChime);
  s.turbovislaus = &world.clip(audio::ClipId::TurboBlowOff);
  world.steps(1);
  s.soitatuuli();
  s.soitamitalinvaihto();
  EXPECT_EQ(world.runtime.audio().playingVoiceCount(), 1u);
  // The turbo sound does not wait, so a second voice here shows that the source can carry two and
  // that the medal sound was really held back.
  s.soitaturbo();
  EXPECT_EQ(world.runtime.audio().playingVoiceCount(), 2u);
}

}  // namespace
}  // namespace mopo
