/*
 * Drives a turbosound component from the pedal input of an idle bike and checks the pitch and
 * volume it writes to its audio source. The component first has to find the bike, about a second
 * after the start or after a reset, and only then counts held throttle steps in laskuri. Pitch and
 * volume follow from that count, so the tests set the input, run physics steps and compare both.
 */
#include "game/ride/turbosound.h"

#include <gtest/gtest.h>

#include "engine/audio/AudioSourceComponent.h"
#include "tests/scenes/game/ride/RideTestScene.h"
#include "scenes/sounds/GameSounds.h"

namespace mopo {
namespace {

class TurboWhistleTest : public ::testing::Test {
 protected:
  TurboWhistleTest() : car(world.idleBike()) {
    GameObject& o = world.object("turbo");
    src = &o.addComponent<AudioSourceComponent>();
    src->setClip(&world.clip(sounds::kEngineTone));
    turbo = &o.addComponent<turbosound>();
  }
  // Compares the component's own figures and those of the audio source, so a value that is
  // computed but not passed on fails too.
  void expectWhistle(float pitch, float volume) {
    EXPECT_NEAR(turbo->pitch, pitch, 1e-5f);
    EXPECT_NEAR(turbo->volume, volume, 1e-5f);
    EXPECT_NEAR(src->pitch(), pitch, 1e-5f);
    EXPECT_NEAR(src->volume(), volume, 1e-5f);
  }

  // Must be declared before car: members are initialised in this order, and car is bound to a bike
  // created in world.
  test::RideTestScene world;
  MobileCarController& car;
  AudioSourceComponent* src = nullptr;
  turbosound* turbo = nullptr;
};

TEST_F(TurboWhistleTest, FindsTheBikeOneSecondAfterStart) {
  // The throttle is held from the start to show that steps before the bike is found do not count.
  car._input.x = 1;
  world.steps(45);
  EXPECT_EQ(turbo->toimii, 1);
  EXPECT_EQ(turbo->ready, 0);
  EXPECT_EQ(turbo->laskuri, 0);
  EXPECT_FLOAT_EQ(src->pitch(), 1.f) << "nothing written before the bike is found";
  world.steps(10);
  EXPECT_EQ(turbo->ready, 1);
  EXPECT_EQ(turbo->kaasupolin.get(), &car.gameObject());
}

// Pitch 0.5 + 0.005 a held step and volume 0.2 + 0.006 a held step, up to 100 steps; back at once.
TEST_F(TurboWhistleTest, ClimbsWhileTheThrottleIsHeldAndDropsOnRelease) {
  world.steps(60);
  ASSERT_EQ(turbo->ready, 1);
  expectWhistle(0.5f, 0.2f);
  car._input.x = 1;
  world.steps(50);
  EXPECT_EQ(turbo->laskuri, 50);
  // 50 held steps: 0.5 + 50 * 0.005 = 0.75 and 0.2 + 50 * 0.006 = 0.5.
  expectWhistle(0.75f, 0.5f);
  world.steps(100);  // 150 held steps
  EXPECT_EQ(turbo->laskuri, 100);
  expectWhistle(1.f, 0.8f);
  car._input.x = -1;  // braking is not throttle
  world.steps(1);
  EXPECT_EQ(turbo->laskuri, 0);
  expectWhistle(0.5f, 0.2f);
}

TEST_F(TurboWhistleTest, KeepsItsCountWhenTheBikeIsGoneOrTheSoundOff) {
  world.steps(60);
  car._input.x = 1;
  world.steps(30);
  car.gameObject().destroy();  // gone at the end of the next frame, after one more held step
  world.steps(20);
  EXPECT_EQ(turbo->laskuri, 31);
  // 31 held steps: 0.5 + 0.155 and 0.2 + 0.186.
  expectWhistle(0.655f, 0.386f);

  turbo->toimii = 0;
  // Lies outside the range 0.5 to 1 that the count can give, so a fresh write would show.
  turbo->pitch = 7;
  world.steps(5);
  EXPECT_FLOAT_EQ(turbo->pitch, 7.f);
}

TEST_F(TurboWhistleTest, ResetSearchesAgainAfterOneSecond) {
  world.steps(60);
  turbo->gameObject().send("resettt");
  EXPECT_EQ(turbo->ready, 0);
  car._input.x = 1;
  world.steps(20);
  EXPECT_EQ(turbo->laskuri, 0) << "no counting while searching";
  world.steps(40);
  EXPECT_EQ(turbo->ready, 1);
  EXPECT_GT(turbo->laskuri, 0);
}

}  // namespace
}  // namespace mopo
