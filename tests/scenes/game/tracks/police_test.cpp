// The chase car of track 999. Two kinds of scene:
// - the riding scene on track 999 (real bike, track and police template, real physics): the chase's
//   begin speed, both catches, and a whole chase ridden with and without wheelies;
// - a floating scene (no gravity, no ground) with the compact test bike and the police template, where
//   distances, wheel contacts and the rider's wheelie are set by hand: the per-frame rules.
#include "game/tracks/police.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/AudioSourceComponent.h"
#include "engine/audio/ClipLibrary.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/WheelJoint2D.h"
#include "game/profile/ProfileKeys.h"
#include "game/ride/MobileCarController.h"
#include "game/ride/rengaskoskee.h"
#include "scenes/GameRuntime.h"
#include "scenes/police/PoliceTemplate.h"
#include "scenes/ride/BikeDefs.h"
#include "scenes/ride/RunObjects.h"
#include "scenes/sounds/GameSounds.h"
#include "tests/scenes/game/ride/RidingTestScene.h"
#include "tests/support/Autopilot.h"

namespace mopo {
namespace {

constexpr float kFrame = 1.f / 60.f;
const Name kPolice("police");

// ---- the riding scene on track 999 ------------------------------------------------------------------

struct ChaseRun {
  explicit ChaseRun(int bike, int engineStage = 0) {
    game.engine().registerScene(1, "ride", buildRunScene);
    game.profile().setInt(keys::maa, 999);
    game.profile().setInt(keys::mopo, bike);
    game.profile().setInt(keys::partInUse(1, bike), engineStage);
    EXPECT_TRUE(game.engine().loadSceneNow(1));
    game.frames(1, 0.f);  // everything starts; no time passes
    car = scene().find(kPolice);
    cop = car ? car->getComponent<police>() : nullptr;
    GameObject* bikeObject = scene().find(Name("mopo"));
    rider = bikeObject ? bikeObject->getComponent<MobileCarController>() : nullptr;
  }
  Scene& scene() { return *game.engine().scene(); }
  bool policeGone() { return scene().find(kPolice) == nullptr; }
  // Frames until the chase has begun; false if it never does.
  bool untilReady() {
    for (int i = 0; i < 120 && cop->ready == 0; ++i) game.frames(1, kFrame);
    return cop->ready == 1;
  }

  GameRuntime game;
  GameObject* car = nullptr;
  police* cop = nullptr;
  MobileCarController* rider = nullptr;
};

TEST(PoliceChase, BeginsOneSecondInWithTheRidersSpeedLessThreeOrOneHundred) {
  struct Case {
    int bike, stage;
    float less;
  };
  const Case cases[] = {{3, 2, 100}, {2, 0, 300}, {1, 3, 300}, {4, 1, 300}, {0, 0, 100}, {13, 4, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE("bike " + std::to_string(c.bike) + " stage " + std::to_string(c.stage));
    ChaseRun run(c.bike, c.stage);
    ASSERT_NE(run.cop, nullptr);
    ASSERT_NE(run.rider, nullptr);
    EXPECT_TRUE(run.car->compareTag(kPolice));
    EXPECT_EQ(run.car->position(), (Vec3{-13, 1, -1}));  // "alkupaikka" at the origin

    // The first second: waiting, the template's throttle, the wheels held still.
    run.game.frames(50, kFrame);
    EXPECT_EQ(run.cop->ready, 0);
    EXPECT_EQ(run.cop->_speed, 2000.f);
    EXPECT_EQ(run.cop->kaasu, policeCarDef().kaasu);
    EXPECT_EQ(run.cop->moponumero, c.bike);
    EXPECT_EQ(run.cop->mass, (Vec2{0, -1}));
    ASSERT_EQ(run.cop->_wheels.size(), 2u);
    for (const auto& wheel : run.cop->_wheels) EXPECT_EQ(wheel->motor().motorSpeed, 0.f);

    ASSERT_TRUE(run.untilReady());
    EXPECT_GE(run.game.engine().time().time, 1.f);
    EXPECT_EQ(run.cop->mopo.get(), &run.rider->gameObject());
    const float bikeSpeed = bikeDef(c.bike).speed + 50.f * static_cast<float>(c.stage);
    EXPECT_EQ(run.rider->_speed, bikeSpeed);
    EXPECT_EQ(run.cop->_speed, bikeSpeed - c.less);
  }
}

TEST(PoliceChase, CarDrivingIntoAStandingBikeCatchesItWithAWheelAndIsRemoved) {
  ChaseRun run(2);
  ASSERT_NE(run.cop, nullptr);
  int frames = 0;
  while (!run.policeGone() && frames < 300) {
    run.game.frames(1, kFrame);
    ++frames;
  }
  EXPECT_TRUE(run.policeGone());
  EXPECT_GT(frames, 60);            // not before the chase began
  EXPECT_EQ(run.rider->elossa, 0);  // the catch crashed the run
}

// Tense but escapable: standing still is caught at once, wheelies keep the car behind for a good while
// with the siren close, and the car never needs to jump.
TEST(PoliceChase, WheeliesHoldTheCarOffWhileStandingStillIsCaughtAtOnce) {
  for (int bike : {0, 2, 9}) {
    SCOPED_TRACE("bike " + std::to_string(bike));
    ChaseRun run(bike);
    Autopilot pilot(run.game.engine(), run.game.uiInput());
    ASSERT_TRUE(pilot.attach());
    float closest = 1e9f;
    for (int i = 0; i < 20 * 60 && run.rider->elossa == 1; ++i) {
      pilot.frame(kFrame);
      if (run.cop->ready == 1) closest = std::min(closest, run.cop->distance);
    }
    EXPECT_EQ(run.rider->elossa, 1) << "caught within 20 s of wheelies";
    EXPECT_FALSE(run.policeGone());
    EXPECT_LT(closest, 10.f) << "the car never came within siren range";
    EXPECT_GT(run.rider->total(), 50.f);
  }
  ChaseRun still(2);
  for (int i = 0; i < 3 * 60 && still.rider->elossa == 1; ++i) still.game.frames(1, kFrame);
  EXPECT_EQ(still.rider->elossa, 0) << "a bike standing at the start was not caught within 3 s";
}

// ---- the floating scene -----------------------------------------------------------------------------

class FloatingChase : public ::testing::Test {
 protected:
  void SetUp() override {
    ride.profile().setInt(keys::maa, 999);
    ride.profile().setInt(keys::mopo, 3);
    ride.load();
    car = ride.scene().instantiate("police", {-12, 0.8f, 0});
    ASSERT_NE(car, nullptr);
    car->setName(kPolice);
    cop = car->getComponent<police>();
    ASSERT_NE(cop, nullptr);
    siren = cop->myaudio.get();
    ASSERT_NE(siren, nullptr);
    frontWatch = cop->eturengas->getComponent<rengaskoskee>();
    ASSERT_NE(frontWatch, nullptr);
    ride.touch(0, 0);
    for (int i = 0; i < 120 && cop->ready == 0; ++i) frames(1);
    ASSERT_EQ(cop->ready, 1);  // begun at the end of this frame: no chase step has run yet
  }
  void frames(int n) { ride.runtime.frames(n, kFrame); }
  Vec3 bikeAt() const { return ride.bike->position(); }
  // Puts the car d behind the bike, at rest (it floats there, so the distance holds).
  void behind(float d) {
    car->setPosition(bikeAt() + Vec3(-d, 0, 0));
    for (Rigidbody2D* body : bodies()) {
      body->setVelocity({0, 0});
      body->setAngularVelocity(0);
    }
  }
  std::vector<Rigidbody2D*> bodies() const {
    return {car->getComponent<Rigidbody2D>(), cop->_wheels[0]->connectedBody(),
            cop->_wheels[1]->connectedBody()};
  }
  const audio::AudioClip* clip(std::string_view id) { return &ride.runtime.clips().clip(id); }

  test::RidingTestScene ride{{.bike = 3, .speed = 1500, .ground = false, .gravity = false}};
  GameObject* car = nullptr;
  police* cop = nullptr;
  AudioSourceComponent* siren = nullptr;
  rengaskoskee* frontWatch = nullptr;
};

TEST_F(FloatingChase, FarAndNearRulesAndTheSiren) {
  struct Case {
    float distance;
    int far;
    float volume;
    std::string_view clip;  // only when near
  };
  const Case cases[] = {
      {12, 1, 0.f, sounds::kSirenFar},     {10.5f, 1, 0.f, sounds::kSirenFar},
      {9.5f, 0, 0.05f, sounds::kSirenFar}, {8, 0, 0.2f, sounds::kSirenFar},
      {6.5f, 0, 0.35f, sounds::kSirenFar}, {5.5f, 0, 0.45f, sounds::kSirenNear},
      {4, 0, 0.6f, sounds::kSirenNear},    {3.5f, 0, 0.65f, sounds::kSirenNear},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("distance " + std::to_string(c.distance));
    behind(c.distance);
    frames(1);
    EXPECT_NEAR(cop->distance, c.distance, 0.01f);  // the floating bodies drift by millimetres
    EXPECT_EQ(cop->onkaukana, c.far);
    EXPECT_NEAR(siren->volume(), c.volume, 0.002f);
    if (c.far == 0) {
      EXPECT_FLOAT_EQ(siren->volume(), 1 - 0.1f * cop->distance);
      EXPECT_EQ(siren->clip(), clip(c.clip));
      EXPECT_TRUE(siren->isPlaying());
    }
  }
}

TEST_F(FloatingChase, LeftFarBehindJumpsUpToTheBikeAndIsStillTreatedAsFar) {
  behind(25);
  car->setLocalEulerAngles({0, 0, 30});
  const float speed = cop->_speed;
  frames(1);
  const Vec3 expected = bikeAt() + Vec3(-14, 2, 0);
  EXPECT_NEAR(car->position().x, expected.x, 1e-4f);
  EXPECT_NEAR(car->position().y, expected.y, 1e-4f);
  EXPECT_EQ(car->localEulerAngles(), (Vec3{0, 0, 0}));
  EXPECT_NEAR(cop->distance, 25.f, 0.01f);  // measured before the jump
  EXPECT_EQ(cop->onkaukana, 1);
  EXPECT_EQ(siren->volume(), 0.f);
  EXPECT_EQ(cop->_speed, speed + 10);
  EXPECT_EQ(cop->nostinopeutta, 1);

  // 20 behind is not yet a jump.
  frames(40);
  behind(20);
  frames(1);
  EXPECT_NEAR(bikeAt().x - car->position().x, 20.f, 1e-3f);
}

TEST_F(FloatingChase, FarBehindTheSpeedRisesByTenAtMostEveryHalfSecond) {
  behind(12);
  std::vector<double> raisedAt;
  float last = cop->_speed;
  for (int i = 0; i < 3 * 60; ++i) {
    frames(1);
    if (cop->_speed != last) {
      EXPECT_EQ(cop->_speed, last + 10);
      raisedAt.push_back(ride.runtime.engine().time().time);
      last = cop->_speed;
    }
  }
  ASSERT_EQ(raisedAt.size(), 6u);
  for (std::size_t i = 1; i < raisedAt.size(); ++i) {
    EXPECT_GE(raisedAt[i] - raisedAt[i - 1], 0.5 - 1e-6);
    EXPECT_LT(raisedAt[i] - raisedAt[i - 1], 0.5 + 2 * kFrame);
  }
}

TEST_F(FloatingChase, NearTheSpeedFollowsTheRidersWheelie) {
  struct Case {
    float distance, mytime, perFrame;
  };
  const Case cases[] = {
      {4, 0.f, 0.1f},   {9, 0.9f, 0.1f},  // not wheeling: the car presses on
      {4, 1.f, 0.f},    {4, 3.f, 0.f},    // a short wheelie: no change
      {5, 3.5f, -0.5f},                   // a long wheelie close in front: the car falls back
      {6, 3.5f, 0.f},   {8, 10.f, 0.f},   // a long wheelie, but the car is 6 or more behind
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("distance " + std::to_string(c.distance) + " mytime " + std::to_string(c.mytime));
    behind(c.distance);
    ride.car->mytime = c.mytime;
    frames(1);
    const float before = cop->_speed;
    frames(30);
    EXPECT_NEAR(cop->_speed - before, 30 * c.perFrame, 1e-2f);
    EXPECT_EQ(ride.car->mytime, c.mytime);  // the floating bike keeps its wheelie as set
  }
}

TEST_F(FloatingChase, TippedPastSeventyFiveDegreesIsHeldAtSeventyFour) {
  struct Case {
    float angle, after;
  };
  const Case cases[] = {{76, 74},       {100, 74},  {180, 74},  {229, 74},
                        {74.5f, 74.5f}, {231, 231}, {300, 300}, {30, 30}};
  car->getComponent<Rigidbody2D>()->setConstraints({false, false, true});  // no spin between frames
  for (const Case& c : cases) {
    SCOPED_TRACE("angle " + std::to_string(c.angle));
    behind(4);
    car->setLocalEulerAngles({0, 0, c.angle});
    frames(1);
    EXPECT_NEAR(car->localEulerAngles().z, c.after, 1e-2f);
  }
}

TEST_F(FloatingChase, OvertakenTheCarCutsItsThrottleAndStopsMeasuring) {
  behind(4);
  frames(1);
  ASSERT_GT(cop->kaasu, 0.f);
  const float measured = cop->distance;
  const float volume = siren->volume();
  car->setPosition(bikeAt() + Vec3(6, 0, 0));  // well clear of the bike
  frames(5);
  EXPECT_EQ(cop->kaasu, 0.f);
  EXPECT_EQ(cop->distance, measured);
  EXPECT_EQ(siren->volume(), volume);
  for (const auto& wheel : cop->_wheels) EXPECT_EQ(wheel->motor().motorSpeed, 0.f);
}

TEST_F(FloatingChase, ThrottleBuildsOnTheGroundAndGoesFullInTheAir) {
  Rigidbody2D& body = *car->getComponent<Rigidbody2D>();
  behind(4);
  frontWatch->koskee = 1;
  cop->kaasu = 0.5f;
  frames(1);
  EXPECT_NEAR(cop->kaasu, 0.51f, 1e-5f);
  EXPECT_EQ(body.angularDrag(), 155.f);
  frames(80);
  EXPECT_GE(cop->kaasu, 1.f);
  EXPECT_LT(cop->kaasu, 1.01f);

  frontWatch->koskee = 0;
  cop->kaasu = 0.3f;
  frames(1);
  EXPECT_EQ(cop->kaasu, 1.f);
  EXPECT_EQ(body.angularDrag(), 300.f);
  cop->kaasu = 0;
  frames(1);
  EXPECT_EQ(cop->kaasu, 0.f);  // a stopped car stays stopped in the air
}

TEST_F(FloatingChase, MotorsFollowTheThrottleWithAFifthMoreWhenFar) {
  struct Case {
    float distance;
    float factor;
  };
  for (const Case& c : {Case{4, 1.f}, Case{12, 1.2f}}) {
    SCOPED_TRACE("distance " + std::to_string(c.distance));
    behind(c.distance);
    ride.car->mytime = 2;  // no speed change while near
    ride.steps(2);         // the far or near state is set and the throttle is full (in the air)
    const float kaasu = cop->kaasu, speed = cop->_speed;
    ride.steps(1);  // the physics step drives with the state the last frame left
    for (const auto& wheel : cop->_wheels) {
      EXPECT_NEAR(wheel->motor().motorSpeed, -c.factor * kaasu * speed, 1e-2f);
      EXPECT_EQ(wheel->motor().maxMotorTorque, policeCarDef().motorTorque);
      EXPECT_TRUE(wheel->useMotor());
    }
  }
}

TEST_F(FloatingChase, BikeBodyHittingTheCarCrashesTheRunAndResetsTheCarsThrottle) {
  // The car glides into the back of the bike's frame, above its rear wheel.
  behind(0.8f + 2.3f + 0.3f);
  car->translate({0, 1.85f - 0.8f, 0}, Space::World);
  for (Rigidbody2D* body : bodies()) body->setVelocity({3, 0});
  frontWatch->koskee = 1;  // keeps the throttle from snapping to full in the air
  cop->kaasu = 0.6f;
  int frames_ = 0;
  while (ride.car->elossa == 1 && frames_ < 60) {
    frames(1);
    ++frames_;
  }
  EXPECT_EQ(ride.car->elossa, 0);
  EXPECT_NE(ride.scene().find(kPolice), nullptr);  // the car stays
  EXPECT_LT(cop->kaasu, 0.1f);                     // reset to 0, building up again
}

}  // namespace
}  // namespace mopo
