#include "game/tracks/pyorita.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/scenes/game/tracks/TrackScene.h"

namespace mopo {
namespace {

// The default 0.1 degrees a step is 5 degrees a second: after 50 steps the spinner has turned 5 degrees
// about the chosen axis and not about the others.
TEST(Spinner, TurnsVauhtiDegreesAStepAboutTheChosenAxis) {
  test::TrackScene world;
  GameObject& depth = world.object("depth");
  depth.addComponent<pyorita>().suunta = 1;
  GameObject& vertical = world.object("vertical");
  vertical.addComponent<pyorita>();
  GameObject& fast = world.object("fast");
  auto& f = fast.addComponent<pyorita>();
  f.suunta = 3;
  f.vauhti = -2.f;
  world.steps(50);
  EXPECT_NEAR(depth.localEulerAngles().z, 5.f, 1e-3f);
  EXPECT_EQ(depth.localEulerAngles().y, 0.f);
  EXPECT_NEAR(vertical.localEulerAngles().y, 5.f, 1e-3f);
  EXPECT_EQ(vertical.localEulerAngles().z, 0.f);
  EXPECT_NEAR(fast.localEulerAngles().z, 260.f, 1e-2f);  // -100 degrees, read back in [0, 360)
}

// A tilted spinner turns about its OWN vertical axis: that axis stays put in the world while its own
// x axis turns about it by the step's angle.
TEST(Spinner, ATiltedSpinnerTurnsAboutItsOwnVerticalAxis) {
  test::TrackScene world;
  GameObject& o = world.object("tilted");
  o.setLocalEulerAngles({20, 0, 30});
  auto& spin = o.addComponent<pyorita>();
  spin.vauhti = 1.f;
  world.steps(1);  // started
  const Vec3 axis = o.localToWorld().applyLinear({0, 1, 0});
  const Vec3 xBefore = o.localToWorld().applyLinear({1, 0, 0});
  world.steps(40);
  const Vec3 axisAfter = o.localToWorld().applyLinear({0, 1, 0});
  const Vec3 xAfter = o.localToWorld().applyLinear({1, 0, 0});
  EXPECT_NEAR(axisAfter.x, axis.x, 1e-3f);
  EXPECT_NEAR(axisAfter.y, axis.y, 1e-3f);
  EXPECT_NEAR(axisAfter.z, axis.z, 1e-3f);
  const float cosTurn = xBefore.x * xAfter.x + xBefore.y * xAfter.y + xBefore.z * xAfter.z;
  EXPECT_NEAR(std::acos(std::clamp(cosTurn, -1.f, 1.f)) * kRadToDeg, 40.f, 0.05f);
}

}  // namespace
}  // namespace mopo
