// What the local riding scene tells a rider at the start of a run: the first-run hints, the start
// lights, each special mode's objective and the police warning of the chase. Real scene, real physics.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/Numbering.h"
#include "game/profile/ProfileKeys.h"
#include "game/tracks/startanim.h"
#include "scenes/GameRuntime.h"
#include "scenes/ride/RunObjects.h"

namespace mopo {
namespace {

constexpr float kFrame = 1.f / 60.f;

struct LocalRun {
  // A returning rider has seen the first run's hints already.
  explicit LocalRun(int track = 0, bool returning = false) {
    game.engine().registerScene(kRidingScene, "ride", buildRunScene);
    game.profile().setInt(keys::maa, track);
    if (returning) game.profile().setInt(keys::tutorialgame, 1);
    EXPECT_TRUE(load());
  }
  bool load() {
    if (!game.engine().loadSceneNow(kRidingScene)) return false;
    game.frames(1, 0.f);
    return true;
  }
  GameObject& at(const char* name) {
    GameObject* o = game.engine().scene()->find(Name(name));
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
  // A part of the start briefing, found shown or hidden.
  GameObject& part(const char* name) {
    GameObject* o = at("briefing").findChild(Name(name));
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
  void seconds(float s) { game.frames(static_cast<int>(std::lround(s / kFrame)), kFrame); }
  bool hintsShown() {
    GameObject& hints = at("tutorialgame");
    bool any = false;
    for (int i = 0; i < 3; ++i) any = any || hints.child(i)->activeInHierarchy();
    return any;
  }

  GameRuntime game;
};

TEST(RideHints, AFreshProfilesFirstRunShowsTheThreeHintsForEightSecondsAndOnlyOnce) {
  LocalRun run;
  EXPECT_TRUE(run.game.profile().hasKey(keys::tutorialgame));
  EXPECT_EQ(run.game.profile().getInt(keys::tutorialgame), 1);
  GameObject& hints = run.at("tutorialgame");
  ASSERT_EQ(hints.childCount(), 3);
  // In order: the throttle pedal, the brake pedal, what counts as a wheelie; each names its keys.
  const char* titles[] = {"THROTTLE", "BRAKE", "WHEELIE"};
  const char* keysNamed[] = {"Right or Up", "Left or Down", "rear wheel"};
  for (int i = 0; i < 3; ++i) {
    GameObject& hint = *hints.child(i);
    EXPECT_TRUE(hint.activeInHierarchy()) << i;
    EXPECT_EQ(hint.findChild(Name("title"))->getComponent<ui::Text>()->text, titles[i]);
    EXPECT_NE(hint.findChild(Name("text"))->getComponent<ui::Text>()->text.find(keysNamed[i]), std::string::npos) << i;
    EXPECT_FALSE(hint.getComponent<ui::Image>()->raycastTarget) << "a hint must not swallow a pedal press";
  }
  run.seconds(7.8f);
  EXPECT_TRUE(run.hintsShown());
  run.seconds(0.4f);
  EXPECT_FALSE(run.hintsShown());
  run.seconds(3.f);
  EXPECT_FALSE(run.hintsShown()) << "hidden hints stay hidden";

  // The restart of that run loads the scene again: no hints.
  ASSERT_TRUE(run.load());
  EXPECT_FALSE(run.hintsShown());
}

TEST(RideHints, OnlyTheKeysPresenceCounts) {
  GameRuntime game;
  game.profile().setInt(keys::tutorialgame, 0);
  game.engine().registerScene(kRidingScene, "ride", buildRunScene);
  ASSERT_TRUE(game.engine().loadSceneNow(kRidingScene));
  game.frames(1, 0.f);
  GameObject* hints = game.engine().scene()->find(Name("tutorialgame"));
  ASSERT_NE(hints, nullptr);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(hints->child(i)->activeInHierarchy()) << i;
}

TEST(StartLights, CountInAtTheStartOfARunThenFadeAway) {
  LocalRun run;
  GameObject& sign = run.part("startsign");
  auto* lights = sign.getComponent<startanim>();
  auto* image = sign.getComponent<ui::Image>();
  ASSERT_TRUE(lights && image);
  ASSERT_EQ(lights->kuvat.size(), 6u);
  EXPECT_TRUE(sign.activeInHierarchy());
  EXPECT_EQ(image->picture, "start_lights0");
  run.seconds(0.3f);
  EXPECT_EQ(lights->numeromenossa, 1);
  EXPECT_EQ(image->picture, "start_lights1");
  run.seconds(1.2f);
  EXPECT_EQ(image->picture, "start_lights5") << "green";
  run.seconds(3.f);
  EXPECT_FALSE(sign.activeInHierarchy()) << "the lights count in once";
}

TEST(ModeObjectives, EachSpecialModeSaysWhatToDoThenTheLabelFades) {
  struct Case {
    int track;
    const char* words;  // nullptr: no objective
  };
  const Case cases[] = {
      {0, nullptr},
      {kDeliveryTrack, "packet"},
      {kDailyTrack, "wheelie"},
      {kChaseTrack, "police"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.track);
    LocalRun run(c.track, true);
    GameObject& goal = run.part("objective");
    if (!c.words) {
      EXPECT_FALSE(goal.activeInHierarchy());
      continue;
    }
    ASSERT_TRUE(goal.activeInHierarchy());
    EXPECT_NE(goal.getComponentInChildren<ui::Text>(true)->text.find(c.words), std::string::npos);
    // A bike left standing in the chase is caught within three seconds; the result panel then ends
    // the briefing (its own test below).
    if (c.track == kChaseTrack) continue;
    run.seconds(3.f);
    EXPECT_TRUE(goal.activeInHierarchy());
    EXPECT_FLOAT_EQ(goal.getComponentInChildren<ui::Text>(true)->color.a, 1.f);
    run.seconds(1.f);
    EXPECT_LT(goal.getComponentInChildren<ui::Text>(true)->color.a, 1.f) << "fading";
    run.seconds(1.f);
    EXPECT_FALSE(goal.activeInHierarchy());
  }
}

// A first run that starts in a mode shows the riding hints first; the objective waits for them, so the
// two bubbles never cover each other.
TEST(ModeObjectives, OnAFirstRunTheObjectiveWaitsForTheHints) {
  LocalRun run(kDailyTrack);
  GameObject& goal = run.part("objective");
  const ui::Text& text = *goal.getComponentInChildren<ui::Text>(true);
  run.seconds(7.5f);
  EXPECT_FLOAT_EQ(text.color.a, 0.f) << "hidden while the hints show";
  run.seconds(1.f);
  EXPECT_FLOAT_EQ(text.color.a, 1.f) << "shown once they are gone";
  run.seconds(5.f);
  EXPECT_FALSE(goal.activeInHierarchy());
}

// The result panel is see-through: once it is up, the briefing's bubbles are gone from behind it.
TEST(ModeObjectives, TheResultPanelEndsTheBriefing) {
  LocalRun run(kChaseTrack, true);
  GameObject& goal = run.part("objective");
  GameObject& warning = run.part("policewarning");
  run.seconds(0.2f);
  ASSERT_TRUE(goal.activeInHierarchy());
  ASSERT_TRUE(warning.activeInHierarchy());
  run.at("voittopanel").setLocalPosition({0, 0, 0});
  run.seconds(0.1f);
  EXPECT_FALSE(goal.activeInHierarchy());
  EXPECT_FALSE(warning.activeInHierarchy());
  EXPECT_FALSE(run.part("startsign").activeInHierarchy());
}

TEST(PoliceWarning, ShowsWhileTheCarIsOffScreenOrBehindTheBrakePedalOnlyInTheChase) {
  LocalRun chase(kChaseTrack);
  GameObject& warning = chase.part("policewarning");
  chase.seconds(0.2f);
  EXPECT_TRUE(warning.activeInHierarchy()) << "the car starts 12 m behind, off the left edge";
  // The brake pedal hides the left fifth of a 16:9 screen; once the car is clear of it the warning goes.
  GameObject& car = chase.at("police");
  Camera& cam = *chase.at("Main Camera").getComponent<Camera>();
  auto carNoseAt = [&](float viewportX) {
    const Vec2 at = cam.viewportToWorld({viewportX, 0.5f});
    car.setPosition({at.x - 2.5f, car.position().y, car.position().z});
    chase.game.frames(1, kFrame);
  };
  carNoseAt(0.1f);
  EXPECT_TRUE(warning.activeInHierarchy()) << "on the screen but behind the brake pedal";
  carNoseAt(0.3f);
  EXPECT_FALSE(warning.activeInHierarchy()) << "in plain view";

  LocalRun ordinary(0);
  ordinary.seconds(2.f);
  EXPECT_FALSE(ordinary.part("policewarning").activeInHierarchy());
}

}  // namespace
}  // namespace mopo
