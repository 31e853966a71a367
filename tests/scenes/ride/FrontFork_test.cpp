// The front fork rides the suspension with the front wheel instead of staying where the axle sits at
// rest. The riding scene's bike on track 0, real physics.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/Numbering.h"
#include "scenes/GameRuntime.h"
#include "scenes/ride/RunObjects.h"

namespace mopo {
namespace {

constexpr float kFrame = 1.f / 60.f;

TEST(FrontFork, FollowsTheFrontWheelWhileTheSuspensionMoves) {
  GameRuntime game;
  game.engine().registerScene(kRidingScene, "ride", buildRunScene);
  ASSERT_TRUE(game.engine().loadSceneNow(kRidingScene));
  game.frames(1, 0.f);
  GameObject* found = game.engine().scene()->find(Name("mopo"));
  ASSERT_NE(found, nullptr);
  GameObject& bike = *found;
  GameObject& fork = *bike.findChild(Name("etuiskariparent"));
  GameObject& wheel = *bike.findChild(Name("WheelF"));
  game.frames(90, kFrame);  // settled on the ground
  const Vec3 restLocal = fork.localPosition();
  // A hard push down into the suspension, then let it spring back.
  bike.getComponent<Rigidbody2D>()->setVelocity({0, -7.f});
  float travel = 0;
  for (int i = 0; i < 40; ++i) {
    game.frames(1, kFrame);
    const Vec3 f = fork.position(), w = wheel.position();
    EXPECT_NEAR(f.x, w.x, 1e-4f) << "frame " << i;
    EXPECT_NEAR(f.y, w.y, 1e-4f) << "frame " << i;
    const Vec3 l = fork.localPosition();
    travel = std::max(travel, std::hypot(l.x - restLocal.x, l.y - restLocal.y));
  }
  EXPECT_GT(travel, 0.03f) << "the push should have moved the suspension, and the fork with it";
}

}  // namespace
}  // namespace mopo
