// The simple race through its own scenes: fuel burn and reload, canister clamp, the pedal thresholds,
// the finish storing "Level" and loading the next level after the fade, the in-race menu, the main
// menu and ResetSave.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSourceComponent.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/WheelJoint2D.h"
#include "game/profile/ProfileKeys.h"
#include "game/race/CarController.h"
#include "game/race/Finish.h"
#include "game/race/GameMenu.h"
#include "game/race/MainMenu.h"
#include "game/tracks/FadeCamera.h"
#include "scenes/GameRuntime.h"
#include "scenes/race/RaceScenes.h"

namespace mopo {
namespace {

constexpr float kFrame = 1.f / 60.f;

class SimpleRace : public ::testing::Test {
 protected:
  void load(int scene) {
    ASSERT_TRUE(game.engine().loadSceneNow(scene));
    game.frames(1);
  }
  Scene& scene() { return *game.engine().scene(); }
  int sceneIndex() { return scene().index(); }
  CarController& car() { return *scene().find("car")->getComponent<CarController>(); }
  // Holds the vertical axis at `v` (within 0..1 for up, negative for down): one frame reaches it.
  void holdAxis(float v) {
    Input& in = game.input();
    in.setAxisSettings(in.verticalId(), {std::abs(v) / kFrame, 0.f, false});
    in.setKey(v > 0 ? SDLK_UP : SDLK_DOWN, true);
    game.frames(1);
    in.setKey(v > 0 ? SDLK_UP : SDLK_DOWN, false);  // no gravity: the axis stays where it is
  }
  void framesUntilScene(int index, int limit = 300) {
    for (int i = 0; i < limit && sceneIndex() != index; ++i) game.frames(1);
  }

  GameRuntime game;
};

TEST_F(SimpleRace, FuelBurnsPerSecondAndPerFrameOfInput) {
  load(kFirstRaceLevel);
  CarController& c = car();
  c._fuel = 50;
  c._fuelConsumption = 2;
  game.frames(60);
  EXPECT_NEAR(c._fuel, 50 - 0.4f, 1e-3);  // a second idle
  holdAxis(1);
  const float before = c._fuel;
  game.frames(10);
  EXPECT_NEAR(before - c._fuel, 10 * (kFrame * 0.4f + 2.f / 10.f), 1e-3);
}

TEST_F(SimpleRace, AnEmptyStoppedCarRestartsTheLevelButARollingOneDoesNot) {
  for (bool rolling : {true, false}) {
    load(kFirstRaceLevel + 1);
    game.frames(90);  // settled at the start
    const int loads = game.engine().sceneLoads();
    CarController& c = car();
    c._fuel = -0.5f;
    if (rolling) c._rig->setVelocity({5, 0});
    game.frames(1);
    EXPECT_EQ(game.engine().sceneLoads(), rolling ? loads : loads + 1) << rolling;
    EXPECT_EQ(sceneIndex(), kFirstRaceLevel + 1);
  }
  EXPECT_FLOAT_EQ(car()._fuel, 100);  // a fresh car after the restart
}

TEST_F(SimpleRace, FuelIsClampedWhenAdded) {
  load(kFirstRaceLevel);
  CarController& c = car();
  struct Case {
    float fuel, add, expected;
  };
  for (Case k : {Case{80, 30, 100}, Case{10, 5, 15}, Case{-1, 0.5f, 0}}) {
    c._fuel = k.fuel;
    scene().find("car")->send(Name("AddFuel"), k.add);
    EXPECT_FLOAT_EQ(c._fuel, k.expected) << k.fuel << " + " << k.add;
  }
}

TEST_F(SimpleRace, SmallInputsNeitherDriveNorBrakeAndOnlyBackwardsTilts) {
  struct Case {
    float v;
    bool motorsOn;
    bool tilts;
  };
  for (Case k : {Case{0.3f, false, false}, Case{-0.3f, false, true}, Case{0.8f, true, true}}) {
    GameRuntime fresh;
    ASSERT_TRUE(fresh.engine().loadSceneNow(kFirstRaceLevel));
    fresh.frames(1);
    // In the air with no gravity, any spin comes from the tilt torque alone (the buggy's is gentle).
    Scene& s = *fresh.engine().scene();
    s.physics().setGravity({0, 0});
    GameObject& carObject = *s.find("car");
    carObject.setPosition({0, 30, 0});
    CarController& c = *carObject.getComponent<CarController>();
    Rigidbody2D& body = *c._rig;
    body.setVelocity({0, 0});
    body.setAngularVelocity(0);
    Input& in = fresh.input();
    in.setAxisSettings(in.verticalId(), {std::abs(k.v) / kFrame, 0.f, false});
    in.setKey(k.v > 0 ? SDLK_UP : SDLK_DOWN, true);
    fresh.frames(1);
    in.setKey(k.v > 0 ? SDLK_UP : SDLK_DOWN, false);
    fresh.frames(3);
    for (const auto& joint : c._wheels) EXPECT_EQ(joint->useMotor(), k.motorsOn) << k.v;
    EXPECT_EQ(std::abs(body.angularVelocity()) > 0.2f, k.tilts) << k.v << " spin " << body.angularVelocity();
  }
}

TEST_F(SimpleRace, FullBrakeStopsAForwardMotorAndHoldsTheWheelsWithItsMotorOn) {
  load(kFirstRaceLevel);
  scene().physics().setGravity({0, 0});
  CarController& c = car();
  c._fuel = 100;
  c._rig->gameObject().setPosition({0, 30, 0});  // in the air: nothing but the motors turns the wheels
  holdAxis(-1);
  struct Case {
    float speedBefore, speedAfter;
  };
  // A forward (negative) motor is stopped dead; a backward one is left as it is.
  for (Case k : {Case{-600, 0}, Case{250, 250}, Case{-1, 0}}) {
    for (const auto& joint : c._wheels) joint->setMotor({k.speedBefore, 900});
    game.frames(3);  // at least one physics step
    for (const auto& joint : c._wheels) {
      EXPECT_EQ(joint->motor().motorSpeed, k.speedAfter) << k.speedBefore;
      EXPECT_EQ(joint->motor().maxMotorTorque, 900.f);
      EXPECT_TRUE(joint->useMotor()) << "a full brake keeps the motor on to hold the wheel";
    }
  }
}

TEST_F(SimpleRace, FinishStoresTheNextLevelAndLoadsItAfterTheFade) {
  load(kFirstRaceLevel);
  GameObject& carObject = *scene().find("car");
  GameObject& line = *scene().find("Finish");
  carObject.setPosition(line.position());
  game.frames(2);
  EXPECT_EQ(game.profile().getInt(keys::Level), kFirstRaceLevel + 1);
  EXPECT_TRUE(line.getComponent<Finish>()->_isFinished);
  EXPECT_EQ(sceneIndex(), kFirstRaceLevel);  // the fade runs first
  framesUntilScene(kFirstRaceLevel + 1, 120);
  EXPECT_EQ(sceneIndex(), kFirstRaceLevel + 1);
}

TEST_F(SimpleRace, TheLastLevelLeadsBackToTheMenu) {
  load(kFirstRaceLevel + kRaceLevels - 1);
  scene().find("car")->setPosition(scene().find("Finish")->position());
  framesUntilScene(kRaceMenuScene, 120);
  EXPECT_EQ(sceneIndex(), kRaceMenuScene);
  EXPECT_EQ(game.profile().getInt(keys::Level), kRaceMenuScene);
}

TEST_F(SimpleRace, PauseFreezesAndSilencesPlayResumesMenuFadesToTheMainMenu) {
  load(kFirstRaceLevel);
  GameObject& menuObject = *scene().find("GameMenu");
  GameMenu& menu = *menuObject.getComponent<GameMenu>();
  menuObject.send(Name("Pause"));
  EXPECT_EQ(game.engine().time().timeScale, 0.f);
  EXPECT_EQ(menu._menuPanel->localPosition(), (Vec3{0, 0, 0}));
  EXPECT_FALSE(menu._listener->listening());
  const float frozenAt = game.engine().time().time;
  game.frames(30);
  EXPECT_EQ(game.engine().time().time, frozenAt);

  menuObject.send(Name("Play"));
  EXPECT_EQ(game.engine().time().timeScale, 1.f);
  EXPECT_EQ(menu._menuPanel->localPosition(), (Vec3{9990, 9990, 0}));
  EXPECT_TRUE(menu._listener->listening());

  menuObject.send(Name("Pause"));
  menuObject.send(Name("Menu"));
  EXPECT_EQ(game.engine().time().timeScale, 1.f);
  EXPECT_TRUE(menu._canLoad);
  framesUntilScene(kRaceMenuScene, 120);
  EXPECT_EQ(sceneIndex(), kRaceMenuScene);
}

// As in a ride: Escape pauses the race and a second Escape goes on with it, even tapped inside a frame.
TEST_F(SimpleRace, EscapePausesAndASecondEscapeGoesOn) {
  load(kFirstRaceLevel);
  GameMenu& menu = *scene().find("GameMenu")->getComponent<GameMenu>();
  auto tapEscape = [&] {
    game.input().setKey(SDLK_ESCAPE, true);
    game.input().setKey(SDLK_ESCAPE, false);
    game.frames(2);
  };
  tapEscape();
  EXPECT_EQ(game.engine().time().timeScale, 0.f);
  EXPECT_EQ(menu._menuPanel->localPosition(), (Vec3{0, 0, 0}));
  tapEscape();
  EXPECT_EQ(game.engine().time().timeScale, 1.f);
  EXPECT_EQ(menu._menuPanel->localPosition(), (Vec3{9990, 9990, 0}));
}

TEST_F(SimpleRace, MainMenuStartsTheStoredLevelOrTheFirstOne) {
  load(kRaceMenuScene);
  MainMenu& fresh = *scene().find("MainMenu")->getComponent<MainMenu>();
  EXPECT_EQ(fresh._levelId, kFirstRaceLevel);
  game.profile().setInt(keys::Level, kFirstRaceLevel + 2);
  load(kRaceMenuScene);
  GameObject& menuObject = *scene().find("MainMenu");
  EXPECT_EQ(menuObject.getComponent<MainMenu>()->_levelId, kFirstRaceLevel + 2);
  menuObject.send(Name("Race"));
  EXPECT_TRUE(menuObject.getComponent<MainMenu>()->_canLoad);
  framesUntilScene(kFirstRaceLevel + 2, 120);
  EXPECT_EQ(sceneIndex(), kFirstRaceLevel + 2);
}

// A new player's drive: Up held from the start to the finish. Each level is finished (its finish loads
// the next scene) within a minute and a half of game time, without the car ever tipping past upright.
TEST_F(SimpleRace, ANewPlayerHoldingUpFinishesEveryLevel) {
  game.input().setKey(SDLK_UP, true);
  for (int level = 0; level < kRaceLevels; ++level) {
    const int index = kFirstRaceLevel + level;
    load(index);
    float worstTilt = 0;
    for (int frame = 0; frame < 90 * 60 && sceneIndex() == index; ++frame) {
      worstTilt = std::max(worstTilt, std::abs(std::remainder(car()._rig->rotation(), 360.f)));
      game.frames(1);
    }
    EXPECT_NE(sceneIndex(), index) << "level " << level + 1 << " not finished";
    EXPECT_LT(worstTilt, 90.f) << "level " << level + 1;
  }
}

// "Start over" and "Quit" each ask first: a cancel changes nothing, a yes does only what it says.
TEST_F(SimpleRace, StartOverAndQuitAskFirstAndStartOverForgetsOnlyTheRacesLevel) {
  auto tap = [&](GameObject& o) { EXPECT_TRUE(game.uiInput().clickElement(o)) << o.name(); };
  auto answer = [&](const char* panel, const char* button) {
    tap(*scene().find(Name(panel))->findChild("card")->findChild(Name(button)));
  };
  auto shown = [&](const char* panel) { return scene().find(Name(panel))->localPosition() == (Vec3{0, 0, 0}); };
  game.profile().setInt(keys::Level, 6);
  game.profile().setInt(keys::coins, 500);
  game.profile().setFloat(keys::bestRecord, 12.5f);
  load(kRaceMenuScene);

  for (const char* button : {"No", "Yes"}) {
    tap(*scene().find("ResetSave"));
    EXPECT_TRUE(shown("resetconfirm"));
    EXPECT_TRUE(game.profile().hasKey(keys::Level));  // nothing before the answer
    answer("resetconfirm", button);
    EXPECT_FALSE(shown("resetconfirm"));
    EXPECT_EQ(game.profile().hasKey(keys::Level), button == std::string("No")) << button;
    EXPECT_EQ(game.profile().getInt(keys::coins), 500);
    EXPECT_EQ(game.profile().getFloat(keys::bestRecord), 12.5f);
  }
  game.frames(1);
  load(kRaceMenuScene);
  EXPECT_EQ(scene().find("MainMenu")->getComponent<MainMenu>()->_levelId, kFirstRaceLevel);

  tap(*scene().find("Quit"));
  answer("quitconfirm", "No");
  EXPECT_FALSE(game.engine().quitRequested());
  tap(*scene().find("Quit"));
  answer("quitconfirm", "Yes");
  EXPECT_TRUE(game.engine().quitRequested());
}

}  // namespace
}  // namespace mopo
