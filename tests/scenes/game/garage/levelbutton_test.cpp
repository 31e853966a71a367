#include "game/garage/levelbutton.h"

#include <gtest/gtest.h>

#include <map>

#include "tests/scenes/game/garage/GarageSelectionScene.h"
#include "game/profile/ProfileKeys.h"

namespace mopo {
namespace {

using test::GarageSelectionScene;

std::string starPicture(int stars) {
  switch (stars) {
    case 1: return "stars_1";
    case 2: return "stars_2";
    case 3: return "stars_3";
    default: return "stars_0";
  }
}

// Every page labels the same 30 buttons with its tracks (counted from 1) and the stars earned on each;
// stored values outside 1 to 3 show no stars. Switching pages back and forth redraws them all.
TEST(LevelButton, PagesShowTheirTracksAndStars) {
  const std::map<int, int> earned = {{30, 1}, {31, 2}, {59, 3}, {60, 3}, {61, 4}, {62, -1}, {0, 2}, {179, 1}};
  GarageSelectionScene garage;
  for (const auto& [track, stars] : earned) garage.profile().setInt(keys::levelStars(track), stars);
  garage.visit();
  showPanel(garage.object("levelmenu"));
  for (int page : {2, 3, 6, 1, 2}) {
    SCOPED_TRACE(page);
    garage.click("page" + std::to_string(page));
    EXPECT_TRUE(garage.shown("levelmenu2"));
    for (int i = 0; i < 30; ++i) {
      const int track = 30 * (page - 1) + i;
      const auto it = earned.find(track);
      const int stars = it == earned.end() ? 0 : it->second;
      levelbutton& button = garage.track(i);
      ASSERT_EQ(button.mylevel, track);
      EXPECT_EQ(button.stars, stars) << track;
      EXPECT_EQ(button.unlocked, 1);
      EXPECT_EQ(garage.trackObject(i).child(0)->getComponent<ui::Text>()->text, "Level " + std::to_string(track + 1));
      EXPECT_EQ(garage.trackObject(i).child(1)->getComponent<ui::Image>()->picture, starPicture(stars)) << track;
      EXPECT_TRUE(garage.trackObject(i).getComponent<ui::Button>()->interactable);
    }
  }
}

// A page track, pressed, becomes the track to ride and opens the bike menu.
TEST(LevelButton, PressingATrackStoresItAndOpensTheBikeMenu) {
  GarageSelectionScene garage;
  garage.visit();
  showPanel(garage.object("levelmenu"));
  garage.click("page3");
  ASSERT_FALSE(garage.shown("bikemenu"));
  ASSERT_TRUE(garage.runtime.uiInput().clickElement(garage.trackObject(5)));
  garage.runtime.frames(1);
  EXPECT_EQ(garage.profile().getInt(keys::maa), 65);
  EXPECT_TRUE(garage.shown("bikemenu"));
}

// Buttons outside the pages carry their track and lock as scene values: an open one stores its special
// track; one whose `unlocked` is not 1 does nothing at all.
TEST(LevelButton, SpecialTrackButtonsActOnlyWhenOpen) {
  GarageSelectionScene garage;
  garage.profile().setInt(keys::maa, 12);
  garage.visit();
  garage.click("shutbutton");
  EXPECT_EQ(garage.profile().getInt(keys::maa), 12);
  EXPECT_FALSE(garage.shown("bikemenu"));
  garage.click("policebutton");
  EXPECT_EQ(garage.profile().getInt(keys::maa), GarageSelectionScene::kPoliceTrack);
  EXPECT_TRUE(garage.shown("bikemenu"));
}

// Page buttons open at start; only the one flagged for it loses the extra text on its child 2.
TEST(UnlockLevelia, OpensPageButtonsAndHidesTheirExtraText) {
  GarageSelectionScene garage;
  garage.visit();
  for (int p = 1; p <= 6; ++p) EXPECT_TRUE(garage.enabled("page" + std::to_string(p))) << p;
  EXPECT_FALSE(garage.object("page2").child(2)->activeSelf());
  EXPECT_TRUE(garage.object("page3").child(2)->activeSelf());
}

}  // namespace
}  // namespace mopo
