/*
 * Runs the house advert provider inside a real engine, stepped one frame at a time, and checks
 * loading, countdown, reward, overlay and the lookup of the ad unit. The fixture's helper creates
 * an advert, loads it and steps past the load delay, so a test can go straight to show(). The test
 * then steps more frames, ends the show in one way or another, and reads the shared reward
 * counter, the provider's state and the overlay objects found by name in the scene. The settings
 * test at the end needs no engine and works on the process environment instead.
 */
#include "engine/ads/HouseAds.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/ads/AdSettings.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/ArtPictures.h"
#include "engine/render/Image.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/vector/PictureLibrary.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiInput.h"
#include "engine/ui/Widgets.h"

namespace mopo {
namespace {

constexpr float kDt = 0.05f;  // frame length; the delays below are whole numbers of frames

// An engine with pointer input, the game's art, an empty scene and the house provider (load 1 s,
// countdown 5 s).
class HouseAdsTest : public ::testing::Test {
 protected:
  HouseAdsTest() : ads(engine_, ads::HouseAdConfig{1.f, 5.f}) {
    library.loadFolder(std::filesystem::path(MOPO_ASSET_DIR) / "art");
    engine_.services().provide<PictureSource>(&art);
    engine_.registerScene(60, "ads-test", [](Scene&) {});
    // Scene 60 builds nothing, so what a test finds in it was put there by the test or by the
    // overlay. The check is EXPECT because gtest's fatal ASSERT returns from the function, which a
    // constructor does not allow.
    EXPECT_TRUE(engine_.loadSceneNow(60));
  }
  // Runs before the members are destroyed, so the scene's objects go while the provider, the input
  // and the art still exist.
  ~HouseAdsTest() override { engine_.unloadScene(); }
  Engine& engine() { return engine_; }
  void frames(int n, float dt = kDt) {
    for (int i = 0; i < n; ++i) engine_.frame(dt);
  }
  // Adding half a frame before the cut to int rounds to the nearest count: 0.95 s gives 19 frames
  // even if the float division lands just below 19.
  void seconds(float s) { frames(static_cast<int>(s / kDt + 0.5f)); }

  // A loaded advert that counts its rewards.
  std::unique_ptr<ads::RewardedAd> loadedAd() {
    // The callback captures the fixture and adds to one counter, so rewards from several adverts
    // of a test are summed.
    auto ad = ads.createRewardedAd("unit-1");
    ad->onUserEarnedReward([this](ads::RewardedAd& sender, const ads::Reward&) {
      ++rewards;
      EXPECT_EQ(sender.unitId(), "unit-1");
    });
    ad->load({});
    seconds(1.f);
    EXPECT_TRUE(ad->isLoaded());
    return ad;
  }

  // The order of these members matters: art refers to library, and input and ads take the engine.
  // Destruction runs in reverse, so the engine goes before the pictures it was given.
  vector::PictureLibrary library;
  ArtPictures art{library};
  Engine engine_;
  ui::UiInput input{engine_};
  ads::HouseAdProvider ads;
  int rewards = 0;
};

TEST_F(HouseAdsTest, InitialiseCompletesInTheNextFrame) {
  int done = 0;
  ads.initialize([&] { ++done; });
  EXPECT_FALSE(ads.initialized());
  frames(1);
  EXPECT_TRUE(ads.initialized());
  // Further frames must not call the completion callback again.
  frames(3);
  EXPECT_EQ(done, 1);
}

// Loading takes 1 s of real frame time, whatever the game's time scale.
TEST_F(HouseAdsTest, LoadsAfterTheDelayEvenWithGameTimeFrozen) {
  for (float scale : {1.f, 0.f}) {
    engine().time().timeScale = scale;
    auto ad = ads.createRewardedAd("unit-1");
    EXPECT_FALSE(ad->isLoaded());
    ad->load({});
    // 19 frames fall one short of the 1 s delay; the single frame after them completes it.
    seconds(0.95f);
    EXPECT_FALSE(ad->isLoaded()) << "scale " << scale;
    seconds(0.05f);
    EXPECT_TRUE(ad->isLoaded()) << "scale " << scale;
  }
}

TEST_F(HouseAdsTest, WithoutAUnitIdNothingLoads) {
  auto ad = ads.createRewardedAd("");
  ad->load({});
  // Three times the load delay, so a load that had begun would be finished by now.
  seconds(3.f);
  EXPECT_FALSE(ad->isLoaded());
  ad->show();
  EXPECT_FALSE(ads.showing());
}

TEST_F(HouseAdsTest, AnAdvertThatHasNotLoadedDoesNotShow) {
  auto ad = ads.createRewardedAd("unit-1");
  // show() is tried both before load() and while the load is still running.
  ad->show();
  ad->load({});
  ad->show();
  frames(1);
  EXPECT_FALSE(ads.showing());
  EXPECT_EQ(ads.overlay(), nullptr);
}

// Closing at various moments: the reward comes once, and only when the countdown ran out.
TEST_F(HouseAdsTest, RewardOnlyOnceTheCountdownHasRunOut) {
  struct Case {
    float openFor;
    int rewards;
  };
  // At 0.05 s a frame, 4.95 s is 99 frames, one short of the countdown, and 5 s is exactly 100.
  // The 12 s case shows that staying open longer does not pay twice.
  for (Case c : {Case{0.f, 0}, Case{1.f, 0}, Case{4.95f, 0}, Case{5.f, 1}, Case{12.f, 1}}) {
    rewards = 0;
    auto ad = loadedAd();
    ad->show();
    EXPECT_TRUE(ads.showing());
    EXPECT_FALSE(ad->isLoaded()) << "an advert shows once per load";
    seconds(c.openFor);
    ads.close();
    // Leaves time for a late or second reward to show up before the count is read.
    seconds(1.f);
    EXPECT_EQ(rewards, c.rewards) << "open for " << c.openFor;
    EXPECT_FALSE(ads.showing());
    EXPECT_EQ(ad->isLoaded(), false);
  }
}

// The card shows the copy registered under the config's name; without one it is bare, with a warning.
TEST_F(HouseAdsTest, CardShowsTheRegisteredCopy) {
  // A missing object gives "(none)", so it cannot be mistaken for a label that exists with empty
  // text.
  auto textOf = [&](const char* name) {
    GameObject* o = engine().scene()->find(name);
    return o ? o->getComponent<ui::Text>()->text : std::string("(none)");
  };
  const int warnings = log::warningCount();
  auto bare = loadedAd();
  bare->show();
  EXPECT_EQ(log::warningCount(), warnings + 1);
  EXPECT_EQ(textOf("houseadvert-title"), "");
  EXPECT_EQ(engine().scene()->find("houseadvert-mode1"), nullptr);
  ads.close();
  frames(1);

  // The fixture's config sets only the two times, so this must match the config's default name.
  ads.addCreative("house", {.title = "GAME",
                            .subtitle = "A line",
                            .tiles = {{"One", "star"}, {"Two", "no_such_picture"}},
                            .pitch = "Play it"});
  auto ad = loadedAd();
  ad->show();
  EXPECT_EQ(textOf("houseadvert-title"), "GAME");
  EXPECT_EQ(textOf("houseadvert-subtitle"), "A line");
  EXPECT_EQ(textOf("houseadvert-pitch"), "Play it");
  GameObject* second = engine().scene()->find("houseadvert-mode2");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(engine().scene()->find("houseadvert-mode3"), nullptr) << "one tile per mode";
  EXPECT_EQ(second->childCount(), 1) << "a missing picture is left out, its caption stays";
}

TEST_F(HouseAdsTest, CountdownLabelAndBarFollowTheTime) {
  auto ad = loadedAd();
  ad->show();
  GameObject* countdown = engine().scene()->find("houseadvert-countdown");
  GameObject* bar = engine().scene()->find("houseadvert-bar");
  ASSERT_TRUE(countdown && bar);
  auto label = [&] { return countdown->getComponent<ui::Text>()->text; };
  EXPECT_EQ(label(), "Reward in 5 s");
  seconds(2.5f);
  // The label rounds up: 2.5 s left reads as 3, so it does not promise the reward too early.
  EXPECT_EQ(label(), "Reward in 3 s");
  EXPECT_NEAR(bar->getComponent<ui::Image>()->fillAmount, 0.5f, 0.02f);
  seconds(2.5f);
  EXPECT_EQ(label(), "Reward earned! Close to collect");
  EXPECT_EQ(rewards, 1);
  EXPECT_TRUE(ads.showing()) << "the advert stays up until it is closed";
}

// The overlay takes every tap: the game's button underneath cannot be pressed, the close button can,
// and closing through it early earns nothing.
TEST_F(HouseAdsTest, CloseButtonTakesTheAdvertDownAndNothingUnderneathIsPressable) {
  GameObject& canvas = ui::makeCanvas(*engine().scene(), "Canvas", 5);
  GameObject& play = ui::makeButton(canvas, "toplay", "Play", {300, 100});
  int plays = 0;
  play.getComponent<ui::Button>()->onClick.listen([&](const Arg&) { ++plays; });
  frames(1);

  auto ad = loadedAd();
  ad->show();
  frames(1);
  // The click reports false because the overlay lies over the button; the same click succeeds at
  // the end, once the advert is gone.
  EXPECT_FALSE(input.clickElement(play));
  ASSERT_NE(ads.closeButton(), nullptr);
  seconds(2.f);
  EXPECT_TRUE(input.clickElement(*ads.closeButton()));
  frames(1);
  EXPECT_FALSE(ads.showing());
  EXPECT_EQ(engine().scene()->find("houseadvert"), nullptr);
  // Longer than the 3 s the countdown still had, so one left running after the close would have
  // paid.
  seconds(6.f);
  EXPECT_EQ(rewards, 0);
  EXPECT_TRUE(input.clickElement(play));
  EXPECT_EQ(plays, 1);
}

// A scene change or a dropped advert takes the advert down without a reward.
TEST_F(HouseAdsTest, SceneChangeOrDroppedAdvertEndsTheShowWithoutReward) {
  auto ad = loadedAd();
  ad->show();
  seconds(1.f);
  // Reloads the same scene, which still counts as a change and takes the overlay with it.
  engine().loadScene(60);
  seconds(6.f);
  EXPECT_FALSE(ads.showing());
  EXPECT_EQ(rewards, 0);

  ad = loadedAd();
  ad->show();
  seconds(1.f);
  // Destroys the advert while it is on screen; the provider has to let go of it and remove the
  // overlay.
  ad.reset();
  seconds(6.f);
  EXPECT_FALSE(ads.showing());
  EXPECT_EQ(engine().scene()->find("houseadvert"), nullptr);
  EXPECT_EQ(rewards, 0);
}

TEST_F(HouseAdsTest, OneAdvertOnScreenAtATime) {
  auto first = loadedAd();
  auto second = loadedAd();
  first->show();
  second->show();
  EXPECT_TRUE(second->isLoaded()) << "the refused advert keeps its load";
  seconds(6.f);
  // Neither advert was closed, so the one reward is from the first, whose 5 s ran out.
  EXPECT_EQ(rewards, 1);
}

// The overlay covers the whole screen: corners show the dark backdrop, the middle the card.
TEST_F(HouseAdsTest, OverlayCoversTheScreen) {
  auto ad = loadedAd();
  ad->show();
  frames(1);
  RendererConfig config;
  config.pictures = &art;
  OffscreenRenderer offscreen(640, 360, config);
  ASSERT_TRUE(offscreen.ok());
  Image shot = offscreen.capture(*engine().scene());
  auto px = [&](int x, int y) { return shot.pixel(x, y); };
  // Two opposite corners, each two pixels in from the edges of the 640 by 360 picture.
  for (auto [x, y] : {std::pair{2, 2}, std::pair{637, 357}}) {
    auto p = px(x, y);
    EXPECT_LT(p.r + p.g + p.b, 120) << x << "," << y;
  }
  auto card = px(65, 210);
  EXPECT_GT(card.b, card.r + 40) << "the blue card";
}

TEST(AdSettings, FlagThenEnvironmentThenDefault) {
  // Cleared first because the shell running the tests may have set it, which would hide the
  // default.
  unsetenv("MOPO_AD_UNIT");
  EXPECT_EQ(ads::resolveAdSettings().rewardedUnitId, ads::kDefaultRewardedUnitId);
  setenv("MOPO_AD_UNIT", "env-unit", 1);
  EXPECT_EQ(ads::resolveAdSettings().rewardedUnitId, "env-unit");
  // The variable is still set here, so this shows that the flag wins over it.
  EXPECT_EQ(ads::resolveAdSettings(std::string("flag-unit")).rewardedUnitId, "flag-unit");
  unsetenv("MOPO_AD_UNIT");
}

}  // namespace
}  // namespace mopo
