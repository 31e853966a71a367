#include "game/ride/CarDieTrigger.h"

#include <gtest/gtest.h>

#include "tests/scenes/game/ride/RideTestScene.h"
#include "game/tracks/porttiosa2.h"

namespace mopo {
namespace {

// The bike's "DieCollider": a trigger box on a body that the test moves by hand (no gravity).
struct Sensor {
  GameObject* object;
  CarDieTrigger* trigger;
};
Sensor makeSensor(test::RideTestScene& world, MobileCarController* car) {
  GameObject& o = world.object("DieCollider", {0, 3, 0});
  o.addComponent<Rigidbody2D>().setGravityScale(0);
  o.addComponent<BoxCollider2D>(Vec2{0.4f, 0.4f}).setTrigger(true);
  auto& t = o.addComponent<CarDieTrigger>();
  t._carM = car;
  return {&o, &t};
}

struct CrashCase {
  const char* name;
  int maa;
  bool crashedAfterLeaving;
  bool sensorStays;
};

class CrashSensorTest : public ::testing::TestWithParam<CrashCase> {};

// One frame of ground contact: a crash for good on a local track; on the online track the flag follows
// the contact both ways and the sensor stays.
TEST_P(CrashSensorTest, GroundTouchSetsTheCrashFlag) {
  const CrashCase c = GetParam();
  test::RideTestScene world(c.maa);
  world.ground();
  MobileCarController& car = world.idleBike();
  Sensor s = makeSensor(world, &car);
  world.steps(2);
  EXPECT_EQ(s.trigger->maa, c.maa);
  EXPECT_FALSE(car._isFliped);

  s.object->setPosition({0, 0.1f, 0});  // into the ground for one frame
  world.steps(1);
  EXPECT_TRUE(car._isFliped);
  s.object->setPosition({0, 3, 0});
  world.steps(3);
  EXPECT_EQ(car._isFliped, c.crashedAfterLeaving);
  EXPECT_EQ(s.object->getComponent<CarDieTrigger>() != nullptr, c.sensorStays);

  if (c.sensorStays) {  // and again
    s.object->setPosition({0, 0.1f, 0});
    world.steps(1);
    EXPECT_TRUE(car._isFliped);
  }
}

INSTANTIATE_TEST_SUITE_P(Tracks, CrashSensorTest,
                         ::testing::Values(CrashCase{"LocalTrack", 12, true, false},
                                           CrashCase{"Chase", 999, true, false},
                                           CrashCase{"OnlineRace", 9999, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CrashSensor, OnlyGroundCountsAndGatePiecesAreKnocked) {
  test::RideTestScene world;
  world.ground("Untagged");
  MobileCarController& car = world.idleBike();
  Sensor s = makeSensor(world, &car);
  GameObject& gate = world.object("piece", {5, 3, 0});
  gate.setTag("porttiosa2");
  gate.addComponent<BoxCollider2D>(Vec2{0.2f, 2});
  auto& piece = gate.addComponent<porttiosa2>();
  world.steps(1);

  s.object->setPosition({0, 0.1f, 0});  // an untagged surface
  world.steps(2);
  EXPECT_FALSE(car._isFliped);
  s.object->setPosition({5, 3, 0});  // the gate piece
  world.steps(1);
  EXPECT_EQ(piece.osui, 1);
  EXPECT_FALSE(car._isFliped);
  EXPECT_NE(s.object->getComponent<CarDieTrigger>(), nullptr);
}

TEST(CrashSensor, WithoutABikeItStillRemovesItselfOnGround) {
  test::RideTestScene world;
  world.ground();
  Sensor s = makeSensor(world, nullptr);
  world.steps(1);
  s.object->setPosition({0, 0.1f, 0});
  world.steps(1);
  EXPECT_EQ(s.object->getComponent<CarDieTrigger>(), nullptr);
}

}  // namespace
}  // namespace mopo
