#include "game/tracks/porttiosa2.h"

#include <gtest/gtest.h>

#include "engine/physics/BoxCollider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/scenes/game/ride/RideTestScene.h"

namespace mopo {
namespace {

class GatePieceTest : public ::testing::Test {
 protected:
  GatePieceTest() {
    GameObject& o = world.object("piece", {3, 1, 0});
    o.setTag("porttiosa2");
    sprite = &o.addComponent<SpriteRenderer>();
    o.addComponent<BoxCollider2D>(Vec2{0.3f, 2});
    piece = &o.addComponent<porttiosa2>();
    object = &o;
  }

  test::RideTestScene world;
  Ref<GameObject> object;
  SpriteRenderer* sprite = nullptr;
  porttiosa2* piece = nullptr;
};

TEST_F(GatePieceTest, StandsUntilTouched) {
  world.steps(100);
  ASSERT_TRUE(object);
  EXPECT_EQ(piece->osui, 0);
  EXPECT_FLOAT_EQ(piece->mytimer, 1.f);
  EXPECT_EQ(sprite->color, (Color{1, 1, 1, 1}));
}

// Touched by name (as the bike and the crash sensor do), or touched again half way: the fade keeps
// one pace, 0.05 of opacity a step, and the piece is gone in the 20th step.
TEST_F(GatePieceTest, FadesOutOverTwentyStepsAtOnePace) {
  for (bool touchAgain : {false, true}) {
    SCOPED_TRACE(touchAgain ? "touched again" : "touched once");
    if (touchAgain) {
      // A fresh piece for the second case.
      GameObject& o = world.object("piece2", {3, 1, 0});
      sprite = &o.addComponent<SpriteRenderer>();
      piece = &o.addComponent<porttiosa2>();
      object = &o;
      world.steps(1);
    }
    ASSERT_TRUE(object->send("koskee"));
    EXPECT_EQ(piece->osui, 1);
    for (int step = 1; step <= 19; ++step) {
      world.steps(1);
      if (touchAgain && step == 10) piece->koskee();
      ASSERT_TRUE(object) << "gone early, step " << step;
      EXPECT_NEAR(piece->mytimer, 1.f - 0.05f * static_cast<float>(step), 1e-5f);
      EXPECT_FLOAT_EQ(sprite->color.a, piece->mytimer);
    }
    world.steps(1);
    EXPECT_FALSE(object) << "still there after the 20th step";
  }
}

}  // namespace
}  // namespace mopo
