#include "game/tracks/porttipivot.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/scenes/game/tracks/TrackScene.h"

namespace mopo {
namespace {

// The same angle the other way round the circle: local angles read back in [0, 360).
float signedDegrees(float d) { return d > 180.f ? d - 360.f : d; }

TEST(GateArm, SweepsBetweenMinus20And130OnGameTime) {
  struct Case {
    double time;
    float angle;
  };
  for (Case c : {Case{0, -20}, Case{7.5, 55}, Case{15, 130}, Case{22.5, 55}, Case{30, -20}, Case{3015, 130}}) {
    SCOPED_TRACE(c.time);
    EXPECT_NEAR(porttipivot::angleAt(c.time), c.angle, 1e-3f);
  }
}

// On a real object: every step writes the angle of the step's game time and keeps the other two
// angles; with game time frozen the arm stands still.
TEST(GateArm, FollowsGameTimeAndFreezesWithIt) {
  test::TrackScene world;
  GameObject& arm = world.object("arm");
  arm.setLocalEulerAngles({0, 40, 90});
  arm.addComponent<porttipivot>();
  world.steps(375);
  const double t = world.engine().time().time;
  ASSERT_NEAR(t, 7.5, 0.03);
  EXPECT_NEAR(signedDegrees(arm.localEulerAngles().z), porttipivot::angleAt(t), 0.01f);
  EXPECT_NEAR(arm.localEulerAngles().y, 40.f, 1e-4f);

  const float frozen = arm.localEulerAngles().z;
  world.engine().time().timeScale = 0;
  world.frames(120);
  EXPECT_EQ(arm.localEulerAngles().z, frozen);
}

}  // namespace
}  // namespace mopo
