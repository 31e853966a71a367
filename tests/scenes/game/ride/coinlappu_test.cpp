/*
 * Steps a reward label through its life and checks its motion and the step in which it is
 * destroyed. isnewrecord selects the motion and a nonzero iskypara stops it, while the lifetime
 * runs on regardless. The tests count whole steps, so the number of steps before each check is
 * part of what is tested.
 */
#include "game/ride/coinlappu.h"

#include <gtest/gtest.h>

#include "engine/ui/Text.h"
#include "engine/ui/Widgets.h"
#include "tests/scenes/game/ride/RideTestScene.h"

namespace mopo {
namespace {

struct LabelCase {
  const char* name;
  int isnewrecord;
  int iskypara;
  // After n steps:
  bool rises;
  // A growing label keeps its height and full opacity; a rising one keeps its scale.
  bool grows;
};

class RewardLabelTest : public ::testing::TestWithParam<LabelCase> {};

// Each label kind moves as its kind says and is destroyed in its (maxtime + 1)th step.
TEST_P(RewardLabelTest, MovesByItsKindAndExpiresAfterMaxtimePlusOneSteps) {
  const LabelCase c = GetParam();
  test::RideTestScene world;
  GameObject& canvas = ui::makeCanvas(world.scene());
  GameObject& o = ui::makeLabel(canvas, "coinlappuflip", "FLIP +100", {400, 80}, 48, {0, -120, 0});
  auto& label = o.addComponent<coinlappu>();
  label.isnewrecord = c.isnewrecord;
  label.iskypara = c.iskypara;
  label.maxtime = 30;
  auto* text = o.getComponent<ui::Text>();
  // Tells whether the object still exists. After the 31st step o, label and text refer to
  // something destroyed, so this alone may be used.
  Ref<GameObject> alive(&o);

  world.steps(1);  // start, plus the first step
  world.steps(19);
  ASSERT_TRUE(alive);
  EXPECT_FLOAT_EQ(label.mytime, 20.f);
  // 20 steps of 0.1 lift the label from -120 to -118, while its alpha drops by 0.01 a step to 0.8.
  const float rise = c.rises ? 20 * 0.1f : 0.f;
  EXPECT_NEAR(o.localPosition().y, -120.f + rise, 1e-4f);
  EXPECT_FLOAT_EQ(o.localPosition().x, 0.f);
  // 20 steps of 0.005 give a scale of 1.1.
  const float scale = c.grows ? 1.f + 20 * 0.005f : 1.f;
  EXPECT_NEAR(o.localScale().x, scale, 1e-5f);
  EXPECT_NEAR(o.localScale().z, scale, 1e-5f);
  EXPECT_NEAR(text->color.a, c.rises ? 0.8f : 1.f, 1e-5f);
  EXPECT_NEAR(label.aarvo, c.rises ? 0.8f : 1.f, 1e-5f);

  world.steps(10);  // 30 steps: still there
  ASSERT_TRUE(alive);
  world.steps(1);  // the 31st
  EXPECT_FALSE(alive);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RewardLabelTest,
                         ::testing::Values(LabelCase{"RisesAndFades", 0, 0, true, false},
                                           LabelCase{"StandsStill", 22, 0, false, false},
                                           LabelCase{"Grows", 1, 0, false, true},
                                           LabelCase{"FrozenRiser", 0, 1, false, false},
                                           LabelCase{"FrozenGrower", 3, 7, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RewardLabel, DefaultLifetimeIsFiftySteps) {
  test::RideTestScene world;
  GameObject& canvas = ui::makeCanvas(world.scene());
  GameObject& o = ui::makeLabel(canvas, "coinlappunewrecord", "NEW RECORD!", {400, 80});
  // maxtime is left alone here, so the default decides when the label goes.
  o.addComponent<coinlappu>().isnewrecord = 22;
  Ref<GameObject> alive(&o);
  world.steps(50);
  ASSERT_TRUE(alive);
  world.steps(1);
  EXPECT_FALSE(alive);
}

}  // namespace
}  // namespace mopo
