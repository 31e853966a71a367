#include "game/garage/selectbike.h"

#include <gtest/gtest.h>

#include "tests/scenes/game/garage/GarageSelectionScene.h"
#include "game/profile/ProfileKeys.h"

namespace mopo {
namespace {

using test::GarageSelectionScene;

std::vector<GameObject*> previews(GarageSelectionScene& garage) {
  return garage.scene().findAllWithTag(Name("Player"));
}

// Each choice stores the bike, opens the play button and rebuilds the preview for that bike, with the
// stage buttons following it. Choosing the bike already on show rebuilds it all the same.
TEST(SelectBike, ChoosingABikeStoresItAndPutsItOnShow) {
  GarageSelectionScene garage;
  garage.visit();
  garage.showBikeMenu();
  ASSERT_FALSE(garage.enabled("toplay"));
  for (int b : {5, 0, 13, 13, 7}) {
    SCOPED_TRACE(b);
    garage.click("bike" + std::to_string(b));
    EXPECT_EQ(garage.profile().getInt(keys::mopo), b);
    EXPECT_TRUE(garage.enabled("toplay"));
    EXPECT_EQ(garage.preview().selectedbike, b);
    EXPECT_EQ(garage.preview().respawns.size(), 1u);  // the previous preview was replaced
    EXPECT_EQ(garage.text("bikename"), "Bike " + std::to_string(b));
    ASSERT_EQ(previews(garage).size(), 1u);
    const Vec3 at = previews(garage)[0]->position();
    EXPECT_NEAR(at.x, GarageSelectionScene::kRenderplace.x + (b == 0 ? 0.f : 0.2f), 1e-4);
    for (int slot = 0; slot < 5; ++slot)
      for (int st = 0; st < 5; ++st) EXPECT_EQ(garage.stage(slot, st).moponumero, b);
  }
}

// The choice outlives the visit: the next garage start shows the same bike.
TEST(SelectBike, TheChosenBikeIsOnShowAtTheNextStart) {
  GarageSelectionScene garage;
  garage.visit();
  garage.showBikeMenu();
  garage.click("bike5");
  garage.visit();
  EXPECT_EQ(garage.preview().selectedbike, 5);
  EXPECT_EQ(garage.text("bikename"), "Bike 5");
  EXPECT_EQ(garage.stage(2, 3).moponumero, 5);
}

// Every bike is open: its button works from the start and the hint under its name is gone.
TEST(DaysToUnlock, OpensTheBikeButtonAndClearsItsHint) {
  GarageSelectionScene garage;
  garage.visit();
  for (int b = 0; b < GarageSelectionScene::kBikes; ++b) {
    const std::string name = "bike" + std::to_string(b);
    EXPECT_TRUE(garage.enabled(name)) << name;
    EXPECT_EQ(garage.object(name).child(1)->getComponent<ui::Text>()->text, "") << name;
  }
}

}  // namespace
}  // namespace mopo
