#include "game/garage/buyparts.h"

#include <gtest/gtest.h>

#include "tests/scenes/game/garage/GarageSelectionScene.h"
#include "game/profile/ProfileKeys.h"

namespace mopo {
namespace {

using test::GarageSelectionScene;

constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kFitted{0.3f, 1, 0, 1};

// The stage buttons start with the stored bike and open; a bike never fitted reads stage 0 everywhere.
TEST(BuyParts, StartsWithTheStoredBikeAndEveryStageOpen) {
  GarageSelectionScene garage;
  garage.profile().setInt(keys::mopo, 7);
  garage.visit();
  for (int slot = 0; slot < 5; ++slot)
    for (int st = 0; st < 5; ++st) {
      EXPECT_EQ(garage.stage(slot, st).moponumero, 7);
      EXPECT_TRUE(garage.enabled(GarageSelectionScene::stageName(slot, st)));
      EXPECT_EQ(garage.stageTint(slot, st), st == 0 ? kFitted : kWhite) << slot << "/" << st;
    }
}

// A press fits the stage to the bike on show and to no other bike, marks it in its group, and drills.
TEST(BuyParts, FittingAStageStoresItForTheBikeOnShowOnly) {
  struct Case {
    int slot, stage;
  };
  const Case cases[] = {{1, 4}, {0, 2}, {4, 1}, {2, 3}, {3, 4}, {1, 0}};
  GarageSelectionScene garage;
  garage.visit();
  garage.showBikeMenu();
  garage.click("bike3");
  int drills = garage.drills();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "slot " << c.slot << " stage " << c.stage);
    garage.click(GarageSelectionScene::stageName(c.slot, c.stage));
    EXPECT_EQ(garage.profile().getInt(keys::partInUse(c.slot, 3)), c.stage);
    EXPECT_EQ(garage.drills(), ++drills);
    for (int st = 0; st < 5; ++st) EXPECT_EQ(garage.stageTint(c.slot, st), st == c.stage ? kFitted : kWhite);
  }
  EXPECT_EQ(garage.preview().selectedpart1, 0);
  EXPECT_EQ(garage.preview().selectedpart4, 1);
  for (int b = 0; b < GarageSelectionScene::kBikes; ++b)
    for (int slot = 0; slot < 5 && b != 3; ++slot) EXPECT_FALSE(garage.profile().hasKey(keys::partInUse(slot, b)));
}

// Pressing the fitted stage again stores the same value and drills again; the sound really plays.
TEST(BuyParts, PressingTwiceDrillsTwice) {
  GarageSelectionScene garage;
  garage.visit();
  garage.showBikeMenu();
  const int before = garage.drills();
  garage.click(GarageSelectionScene::stageName(2, 2));
  EXPECT_TRUE(garage.object("sound1").getComponent<AudioSourceComponent>()->isPlayingOneShot());
  garage.click(GarageSelectionScene::stageName(2, 2));
  EXPECT_EQ(garage.drills(), before + 2);
  EXPECT_EQ(garage.profile().getInt(keys::partInUse(2, 0)), 2);
}

// Stages are kept per bike: switching bikes shows each bike's own fitted stages.
TEST(BuyParts, EachBikeShowsItsOwnStages) {
  GarageSelectionScene garage;
  garage.visit();
  garage.showBikeMenu();
  garage.click("bike1");
  garage.click(GarageSelectionScene::stageName(0, 2));
  garage.click("bike2");
  EXPECT_EQ(garage.stage(0, 2).moponumero, 2);
  EXPECT_EQ(garage.preview().selectedpart0, 0);
  EXPECT_EQ(garage.stageTint(0, 0), kFitted);
  EXPECT_EQ(garage.stageTint(0, 2), kWhite);
  garage.click(GarageSelectionScene::stageName(0, 4));
  garage.click("bike1");
  EXPECT_EQ(garage.preview().selectedpart0, 2);
  EXPECT_EQ(garage.stageTint(0, 2), kFitted);
  EXPECT_EQ(garage.profile().getInt(keys::partInUse(0, 1)), 2);
  EXPECT_EQ(garage.profile().getInt(keys::partInUse(0, 2)), 4);
}

}  // namespace
}  // namespace mopo
