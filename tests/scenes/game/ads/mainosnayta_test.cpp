/*
 * Follows a rewarded advert from the button press to the paid coins, inside a running game with
 * the house provider. A scene load makes a new advert object, game time lets the advert load, a
 * press shows it, and closing it decides whether the reward is paid. Results are read from the
 * profile, the component and the label. The profile belongs to the runtime, so a balance outlives
 * a scene load within one test.
 */
#include "game/ads/mainosnayta.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/ads/AdSettings.h"
#include "engine/ads/HouseAds.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widgets.h"
#include "game/ads/mainosalku.h"
#include "game/profile/ProfileKeys.h"
#include "scenes/GameRuntime.h"

namespace mopo {
namespace {

constexpr int kScene = 61;
constexpr float kDt = 0.05f;

// A garage-like scene with what the advert components find: the coin label "coins" and an advert
// button bound to `naytareww`, with the house provider (load 1 s, countdown 5 s) in the services.
class AdvertScene : public ::testing::Test {
 protected:
  AdvertScene() : ads(runtime.engine(), ads::HouseAdConfig{1.f, 5.f}) {
    runtime.engine().services().provide<ads::AdService>(&ads);
    runtime.engine().registerScene(kScene, "advert-test", [this](Scene& s) { build(s); });
  }
  // The scene goes first, while the provider its components use still exists; the members are
  // destroyed only after this body.
  ~AdvertScene() override { runtime.engine().unloadScene(); }

  // Runs at each load, not at registration, so a test can still change withLabel before calling
  // load().
  void build(Scene& s) {
    GameObject& canvas = ui::makeCanvas(s);
    if (withLabel) ui::makeLabel(canvas, "coins", "0", {300, 60}, 40, {-400, 300, 0});
    GameObject& advert = s.createObject("mainos");
    advert.addComponent<mainosalku>();
    advert.addComponent<mainosnayta>();
    GameObject& button = ui::makeButton(canvas, "watchadvert", "Watch", {260, 90}, {0, -250, 0});
    button.getComponent<ui::Button>()->onClick.bind(advert, "naytareww");
  }
  void load() {
    ASSERT_TRUE(runtime.engine().loadSceneNow(kScene));
    runtime.frames(1, kDt);
  }
  // The half rounds to the nearest frame, since a quotient just under a whole number would
  // otherwise lose one: 1 s is 20 frames and 5 s is 100.
  void seconds(float s) { runtime.frames(static_cast<int>(s / kDt + 0.5f), kDt); }
  Scene& scene() { return *runtime.engine().scene(); }
  mainosnayta& advert() { return *scene().find("mainos")->getComponent<mainosnayta>(); }
  bool pressAdvertButton() { return runtime.uiInput().clickElement(*scene().find("watchadvert")); }
  std::string coinLabel() { return scene().find("coins")->getComponent<ui::Text>()->text; }
  int storedCoins() { return runtime.profile().getInt(keys::coins); }
  // Watches the advert on screen to the end of its countdown and closes it.
  void watchToTheEnd() {
    seconds(5.f);
    ads.close();
    runtime.frames(1, kDt);
  }

  // The provider is built from the runtime's engine, so the runtime must be declared before it.
  GameRuntime runtime;
  ads::HouseAdProvider ads;
  bool withLabel = true;
};

TEST_F(AdvertScene, StartsTheServiceAndLoadsOneAdvertForTheConfiguredUnit) {
  ads::AdSettings settings{"garage-unit"};
  runtime.engine().services().provide(&settings);
  load();
  EXPECT_FALSE(ads.initialized()) << "asked at start, done in the next frame";
  runtime.frames(1, kDt);
  EXPECT_TRUE(ads.initialized());
  EXPECT_EQ(advert().adUnitId2, "garage-unit");
  ASSERT_TRUE(advert().rewardedAd);
  EXPECT_EQ(advert().rewardedAd->unitId(), "garage-unit");
  // The settings are local to this test, so the services must let go of them before they are
  // destroyed.
  runtime.engine().services().provide<ads::AdSettings>(nullptr);
}

TEST_F(AdvertScene, PressBeforeTheAdvertHasLoadedDoesNothingAndTheNextPressShowsIt) {
  load();
  // The click reaches the button and reports success, but the advert needs a second to load and
  // only a few frames have passed.
  EXPECT_TRUE(pressAdvertButton());
  runtime.frames(1, kDt);
  EXPECT_FALSE(ads.showing());
  seconds(1.f);
  EXPECT_TRUE(pressAdvertButton());
  EXPECT_TRUE(ads.showing());
}

// The reward is the stored balance plus 20000, stored and then written to the label as plain digits.
TEST_F(AdvertScene, RewardAddsTwentyThousandToTheStoredBalance) {
  struct Case {
    std::optional<int> stored;
    int expected;
  };
  const int top = std::numeric_limits<int>::max();
  // A missing balance counts as 0. The last row would overflow an int, so the sum stops at the
  // largest value instead.
  for (Case c : {Case{std::nullopt, 20000}, Case{1234, 21234}, Case{999990, 1019990}, Case{top - 5, top}}) {
    runtime.profile().deleteAll();
    if (c.stored) runtime.profile().setInt(keys::coins, *c.stored);
    load();
    seconds(1.f);
    ASSERT_TRUE(pressAdvertButton());
    watchToTheEnd();
    EXPECT_EQ(storedCoins(), c.expected);
    EXPECT_EQ(advert().coins, c.expected);
    EXPECT_EQ(coinLabel(), std::to_string(c.expected));
  }
}

TEST_F(AdvertScene, OneWatchedAdvertPaysOnceUntilTheSceneIsLoadedAgain) {
  std::vector<std::string> lines;
  log::setSink([&](log::Level, std::string_view line) { lines.emplace_back(line); });
  load();
  seconds(1.f);
  pressAdvertButton();
  watchToTheEnd();
  // Six seconds is longer than a load. Had the first press started a new load, the second would
  // show that advert.
  for (int i = 0; i < 2; ++i) {
    pressAdvertButton();
    seconds(6.f);
    EXPECT_FALSE(ads.showing());
  }
  // The sink writes to a local vector, so it is removed before that vector goes out of scope.
  log::setSink({});
  EXPECT_EQ(storedCoins(), 20000);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "antoipalkan"), 1);

  load();  // a new scene start makes and loads a new advert
  seconds(1.f);
  pressAdvertButton();
  watchToTheEnd();
  EXPECT_EQ(storedCoins(), 40000);
}

TEST_F(AdvertScene, ClosingEarlyPaysNothingAndUsesUpTheLoad) {
  runtime.profile().setInt(keys::coins, 500);
  load();
  seconds(1.f);
  pressAdvertButton();
  // Three seconds is short of the five-second countdown, so the close button ends the advert
  // before the reward is earned.
  seconds(3.f);
  ASSERT_TRUE(runtime.uiInput().clickElement(*ads.closeButton()));
  seconds(1.f);
  pressAdvertButton();
  seconds(6.f);
  EXPECT_FALSE(ads.showing());
  EXPECT_EQ(storedCoins(), 500);
  // The label keeps the text it was built with although 500 is stored, because here only a reward
  // writes to it.
  EXPECT_EQ(coinLabel(), "0");
}

TEST_F(AdvertScene, RewardIsStoredEvenWithoutACoinLabel) {
  withLabel = false;
  load();
  seconds(1.f);
  pressAdvertButton();
  watchToTheEnd();
  EXPECT_EQ(storedCoins(), 20000);
}

}  // namespace
}  // namespace mopo
