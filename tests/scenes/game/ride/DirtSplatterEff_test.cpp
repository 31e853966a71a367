#include "game/ride/DirtSplatterEff.h"

#include <gtest/gtest.h>

#include "engine/fx/ParticlePresets.h"
#include "engine/fx/ParticleSystem.h"
#include "tests/scenes/game/ride/RideTestScene.h"

namespace mopo {
namespace {

struct DirtCase {
  const char* name;
  float height;          // of the tested point above the ground
  float triggerAt;       // a trigger box's centre height above the ground; below 0 for none
  bool groundIsTrigger;
  bool sprays;
};

class DirtSprayTest : public ::testing::TestWithParam<DirtCase> {};

// Sprays only while a solid collider is within 5 m straight below the point.
TEST_P(DirtSprayTest, SpraysOnlyWithSolidGroundClose) {
  const DirtCase c = GetParam();
  test::RideTestScene world;
  world.ground("Ground", 0, c.groundIsTrigger);
  if (c.triggerAt >= 0) {
    GameObject& zone = world.object("zone", {0, c.triggerAt, 0});
    zone.addComponent<BoxCollider2D>(Vec2{4, 0.5f}).setTrigger(true);
  }
  GameObject& point = world.object("dirtpoint", {0, c.height, 0});
  auto& spray = world.object("dirt").addComponent<ParticleSystem>();
  makeDirtSpray(spray);
  spray.settings.playOnStart = false;
  auto& dirt = world.object("bike").addComponent<DirtSplatterEff>();
  dirt._dirtParts = &spray;
  dirt._lineCast = &point;

  world.steps(3);
  EXPECT_EQ(spray.isEmitting(), c.sprays);
  EXPECT_EQ(dirt._hit.has_value(), c.height < 5.f || c.triggerAt >= 0);

  // Lifting the point well clear stops it; bringing it back starts it again.
  point.setPosition({0, 7.5f, 0});
  world.steps(1);
  EXPECT_FALSE(spray.isEmitting());
  EXPECT_FALSE(dirt._hit.has_value());
  point.setPosition({0, c.height, 0});
  world.steps(1);
  EXPECT_EQ(spray.isEmitting(), c.sprays);
}

INSTANTIATE_TEST_SUITE_P(Cases, DirtSprayTest,
                         ::testing::Values(DirtCase{"GroundClose", 0.4f, -1, false, true},
                                           DirtCase{"GroundAlmostFiveBelow", 4.9f, -1, false, true},
                                           DirtCase{"GroundTooFar", 5.2f, -1, false, false},
                                           DirtCase{"TriggerGround", 1.f, -1, true, false},
                                           DirtCase{"TriggerAboveGround", 3.f, 1.5f, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A spray that keeps going is not restarted every frame.
TEST(DirtSpray, KeepsOneEmissionGoing) {
  test::RideTestScene world;
  world.ground();
  GameObject& point = world.object("dirtpoint", {0, 1, 0});
  auto& spray = world.object("dirt").addComponent<ParticleSystem>();
  makeDirtSpray(spray);
  spray.settings.playOnStart = false;
  auto& dirt = world.object("bike").addComponent<DirtSplatterEff>();
  dirt._dirtParts = &spray;
  dirt._lineCast = &point;
  world.steps(10);
  EXPECT_TRUE(spray.isEmitting());
  EXPECT_GT(spray.effectTime(), 0.1f);
  EXPECT_GT(spray.particleCount(), 0);
}

}  // namespace
}  // namespace mopo
