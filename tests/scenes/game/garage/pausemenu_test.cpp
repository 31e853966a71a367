// The local pause menu on the riding scene, driven through its buttons: the pause holds the bike still
// while game time runs, continue lets it go with time running, and restart and garage bank the run
// before they load scene 1 or scene 0.
#include "game/garage/pausemenu.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/profile/ProfileKeys.h"
#include "game/ride/MobileCarController.h"
#include "scenes/GameRuntime.h"

namespace mopo {
namespace {

constexpr Vec3 kShown{0, 0, 0};
constexpr Vec3 kHidden{9990, 9990, 0};
constexpr BodyConstraints2D kFrozen{true, true, true};

class PauseMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    game.profile().setInt(keys::maa, 0);
    ASSERT_TRUE(game.engine().loadSceneNow(1));
    game.frames(60);  // the bike settles on the track
    bike = find("mopo");
    ASSERT_NE(bike, nullptr);
    body = bike->getComponent<Rigidbody2D>();
    car = bike->getComponent<MobileCarController>();
    panel = find("pausepanel");
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->getComponent<pausemenu>(), nullptr);
  }
  GameObject* find(const char* name) { return game.engine().scene()->find(Name(name)); }
  void click(const char* name) {
    GameObject* button = find(name);
    ASSERT_NE(button, nullptr) << name;
    ASSERT_TRUE(game.uiInput().clickElement(*button)) << name;
    game.frames(1);
  }
  Time& time() { return game.engine().time(); }

  GameRuntime game;
  GameObject* bike = nullptr;
  Rigidbody2D* body = nullptr;
  MobileCarController* car = nullptr;
  GameObject* panel = nullptr;
};

TEST_F(PauseMenu, PauseHoldsTheBikeStillAsTimeRunsAndContinueLetsItGo) {
  EXPECT_EQ(panel->localPosition(), kHidden);
  body->setConstraints({false, false, true});  // whatever it had before the pause
  click("pausebutton");
  EXPECT_EQ(panel->localPosition(), kShown);
  EXPECT_EQ(body->constraints(), kFrozen);

  // Throttle held under the pause: game time goes on, the bike does not.
  const Vec3 heldAt = bike->position();
  const double before = time().time;
  car->_input.x = 1;
  game.frames(30);
  EXPECT_GT(time().time, before + 0.4);
  EXPECT_EQ(time().timeScale, 1.f);
  EXPECT_EQ(bike->position(), heldAt);

  time().timeScale = 0;  // continue also restarts a stopped clock
  click("continuebutton");
  EXPECT_EQ(body->constraints(), BodyConstraints2D{});
  EXPECT_EQ(time().timeScale, 1.f);
  EXPECT_EQ(panel->localPosition(), kHidden);
  game.frames(30);
  EXPECT_NE(bike->position(), heldAt);
}

// Escape opens the panel through the pause button and a second Escape continues, whether the key is
// held over frames or tapped down and up inside one frame.
TEST_F(PauseMenu, EscapePausesAndASecondEscapeContinues) {
  struct Case {
    const char* what;
    int heldFrames;
  };
  for (const Case c : {Case{"tapped inside one frame", 0}, Case{"held", 5}}) {
    SCOPED_TRACE(c.what);
    auto escape = [&] {
      game.input().setKey(keyFromName("Escape"), true);
      game.frames(c.heldFrames);
      game.input().setKey(keyFromName("Escape"), false);
      game.frames(2);
    };
    escape();
    EXPECT_EQ(panel->localPosition(), kShown);
    EXPECT_EQ(body->constraints(), kFrozen);
    time().timeScale = 0;
    escape();
    EXPECT_EQ(panel->localPosition(), kHidden);
    EXPECT_EQ(body->constraints(), BodyConstraints2D{});
    EXPECT_EQ(time().timeScale, 1.f);
    const Vec3 at = bike->position();
    game.frames(30);
    EXPECT_NE(bike->position(), at) << "the ride goes on";
  }
}

TEST_F(PauseMenu, RestartAndGarageBankTheRunThenLoadTheirScene) {
  struct Case {
    const char* button;
    int scene;
  };
  for (const Case c : {Case{"restartbutton", 1}, Case{"garagebutton", 0}}) {
    SCOPED_TRACE(c.button);
    if (c.scene == 0) SetUp();  // a fresh ride after the restart case
    click("pausebutton");
    car->coins = 120;
    car->mytimescore = 40.5f;
    car->mytime = 0;
    car->odometer = 3.25f;
    time().timeScale = 0;
    const int loads = game.engine().sceneLoads();
    GameObject* button = panel->findChild(Name(c.button));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(game.uiInput().clickElement(*button));
    game.frames(1);
    EXPECT_EQ(game.profile().getInt(keys::coins), 242);  // 241.5 to the even neighbour
    EXPECT_FLOAT_EQ(game.profile().getFloat(keys::odometer(0)), 3.25f);
    EXPECT_EQ(time().timeScale, 1.f);
    EXPECT_EQ(game.engine().sceneLoads(), loads + 1);
    EXPECT_EQ(game.engine().scene()->index(), c.scene);
  }
}

TEST_F(PauseMenu, ResultPanelButtonsRideAgainOrGoToTheGarage) {
  for (const auto& [button, scene] : {std::pair{"nextlevelbutton", 1}, std::pair{"garagebutton", 0}}) {
    SCOPED_TRACE(button);
    if (scene == 0) SetUp();
    car->_isFliped = true;  // a crash brings the result panel up
    game.frames(2);
    GameObject* result = find("voittopanel");
    ASSERT_EQ(result->localPosition(), kShown);
    GameObject* b = result->findChild(Name(button));
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(game.uiInput().clickElement(*b));
    game.frames(1);
    EXPECT_EQ(game.engine().scene()->index(), scene);
  }
}

TEST(PauseMenuWithoutBike, RestartStillLoadsTheScene) {
  GameRuntime game;
  game.profile().setInt(keys::maa, 1000);  // no bike on this number
  ASSERT_TRUE(game.engine().loadSceneNow(1));
  game.frames(1);
  const int loads = game.engine().sceneLoads();
  game.engine().scene()->find(Name("pausepanel"))->send(Name("restarttrack"));
  game.frames(1);
  EXPECT_EQ(game.engine().sceneLoads(), loads + 1);
}

}  // namespace
}  // namespace mopo
