// The riding-scene set-up through the whole riding scene: the bike, track template, targets,
// passengers and tuning of every band and mode, the scenery sets with their sky colours, the online
// scenery from a room name, and the bike dressed with its part stages 0.1 s after the start.
#include "game/tracks/trackmanager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/profile/ProfileKeys.h"
#include "game/ride/MobileCarController.h"
#include "game/tracks/maatieto.h"
#include "scenes/GameRuntime.h"
#include "scenes/ride/RunObjects.h"
#include "scenes/tracks/TrackMap.h"
#include "tests/support/Autopilot.h"

namespace mopo {
namespace {

// A riding scene for one stored track, bike and day; start() runs the set-up's start.
struct RidingScene {
  RidingScene(int maa, int paivaon = 0, int bike = 0) {
    // The profile is the only way the chosen track, day and bike reach the set-up, so all three
    // are stored here, before any scene is loaded.
    game.profile().setInt(keys::maa, maa);
    game.profile().setInt(keys::paivaon, paivaon);
    game.profile().setInt(keys::mopo, bike);
  }
  // Loads the scene but runs no frame, so a test can still change the profile, a template, the
  // room name or the start place before the set-up acts. A failed load leaves setUp null, because
  // the assertion returns from this method only.
  void load() {
    ASSERT_TRUE(game.engine().loadSceneNow(1));
    setUp = scene().find(Name("trackmanager"))->getComponent<trackmanager>();
  }
  void start() {
    // A test that has already called load() keeps its prepared scene; loading again here would
    // throw those changes away.
    if (!setUp) load();
    // One frame of zero length runs the start methods without letting time pass, so anything that
    // waits, such as the part stages, is still to come.
    game.frames(1, 0.f);
    bike = scene().find(Name("mopo"));
    // Both pointers stay null when the set-up makes no bike, as online or with an unknown bike
    // number, so the tests that need the controller assert it first.
    car = bike ? bike->getComponent<MobileCarController>() : nullptr;
  }
  Scene& scene() { return *game.engine().scene(); }
  // For objects the test needs to exist: a missing one fails the test under its own name. Absence
  // is checked with scene().find() instead.
  GameObject& named(const char* name) {
    GameObject* o = scene().find(Name(name));
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
  // Reads the seat's own switch only. Whether the passenger is really visible also depends on its
  // parents, which PassengersRideOnTheBike checks.
  bool seated(int child) { return named("kyytilaisparent").child(child)->activeSelf(); }
  // Which child of a scenery parent is on; -1 for none, -2 for more than one.
  static int shownSet(const GameObject& parent) {
    // The first active child replaces -1 with its index and any further one gives -2, which then
    // stays: children 1 and 3 on go -1, 1, -2.
    int on = -1;
    for (int i = 0; i < parent.childCount(); ++i)
      if (parent.child(i)->activeSelf()) on = on == -1 ? i : -2;
    return on;
  }

  GameRuntime game;
  // These three point into the scene held by the runtime above and own nothing; they are valid
  // only while that scene stays loaded.
  trackmanager* setUp = nullptr;
  GameObject* bike = nullptr;
  MobileCarController* car = nullptr;
};

// The scenery set each track template's map asks for.
int mapScenery(int templateIndex) {
  // The map file is read directly, apart from the riding scene, so the expected scenery does not
  // come from the code under test. A map that fails to load fails the test and gives -1, which is
  // no set.
  TrackLoad load = loadTrackMap(trackFolder() + "/maa" + std::to_string(templateIndex) + ".json");
  EXPECT_TRUE(load.def) << load.error;
  return load.def ? load.def->maatype : -1;
}

// ---- the ordinary levels ---------------------------------------------------------------------------

struct LevelCase {
  int maa;
  int templateIndex;  // -1: no track and the bike keeps 500 / 600 / 700
  // Added to the template's entry in trackTargets() to give the three targets: an entry of 500
  // with an offset of -70 means a target of 430.
  int off1, off2, off3;
  bool child0, child1;
  float keulinta, massa;  // the bike's values after the set-up (defaults 1 and 3)
};

// For tracks 0 to 179 the template is the number modulo 30, so 45 uses template 15 and 119 uses
// 29, while the offsets and passengers come from the full number.
TEST(TrackManagerLevels, BandsGiveTemplateTargetsPassengersAndTuning) {
  // The rows sit mostly on both sides of a band's edge, such as 15 and 16, 19 and 20, or 110 and
  // 111. The two tuning values go with the seats: none 1 and 3, the first 0.8 and 5, the second
  // 1.2 and 2.8, both 0.7 and 2.7.
  const LevelCase cases[] = {
      {0, 0, -70, -35, -20, false, false, 1.f, 3.f},
      {15, 15, -70, -35, -20, false, false, 1.f, 3.f},
      {16, 16, -70, -35, -20, false, true, 1.2f, 2.8f},
      {17, 17, -70, -35, -20, false, true, 1.2f, 2.8f},
      {19, 19, -70, -35, -20, false, true, 1.2f, 2.8f},
      {20, 20, -70, -35, -20, false, false, 1.f, 3.f},
      {30, 0, -50, -35, -20, true, false, 0.8f, 5.f},
      {45, 15, -50, -35, -20, true, false, 0.8f, 5.f},
      {60, 0, -50, -35, -20, true, true, 0.7f, 2.7f},
      {89, 29, -50, -35, -20, true, true, 0.7f, 2.7f},
      {90, 0, -30, -20, -10, false, false, 1.f, 3.f},
      {110, 20, -30, -20, -10, false, false, 1.f, 3.f},
      {111, 21, -30, -20, -10, false, true, 1.2f, 2.8f},
      {118, 28, -30, -20, -10, false, true, 1.2f, 2.8f},
      {119, 29, -30, -20, -10, false, false, 1.f, 3.f},
      {149, 29, -30, -20, -10, true, false, 0.8f, 5.f},
      {150, 0, -30, -20, -10, true, true, 0.7f, 2.7f},
      {179, 29, -30, -20, -10, true, true, 0.7f, 2.7f},
      {180, -1, 0, 0, 0, false, false, 1.f, 3.f},
      {199, -1, 0, 0, 0, false, false, 1.f, 3.f},
  };
  for (const LevelCase& c : cases) {
    SCOPED_TRACE("maa " + std::to_string(c.maa));
    // Each row gets its own runtime and profile, so no stored value or object is carried over from
    // the row before.
    RidingScene ride(c.maa);
    ride.start();
    ASSERT_NE(ride.car, nullptr);
    EXPECT_EQ(ride.bike->position().x, -1.f);  // "alkupaikka" + (-1, 0, -1), the start place at the origin
    EXPECT_EQ(ride.bike->position().z, -1.f);
    EXPECT_EQ(ride.car->maa, c.maa);
    GameObject* track = ride.scene().find(Name("maa"));
    // From 180 on there is a bike but no track object, so there is no entry to count targets from
    // and the controller must still hold its own three numbers.
    if (c.templateIndex < 0) {
      EXPECT_EQ(track, nullptr);
      EXPECT_EQ(ride.car->target1, 500);
      EXPECT_EQ(ride.car->target2, 600);
      EXPECT_EQ(ride.car->target3, 700);
    } else {
      // The expected targets are worked out from the shared table, so a retuned entry there needs
      // no change in the rows above.
      const int T = trackTargets()[static_cast<std::size_t>(c.templateIndex)];
      EXPECT_EQ(ride.car->target1, T + c.off1);
      EXPECT_EQ(ride.car->target2, T + c.off2);
      EXPECT_EQ(ride.car->target3, T + c.off3);
      ASSERT_NE(track, nullptr);
      // The scenery number has to agree in three places: the map file, the track's own component
      // and the set-up's copy, which the scenery sets are chosen by.
      EXPECT_EQ(ride.setUp->tracktype, mapScenery(c.templateIndex));
      EXPECT_EQ(track->getComponent<maatieto>()->maatype, mapScenery(c.templateIndex));
    }
    EXPECT_EQ(ride.seated(0), c.child0);
    EXPECT_EQ(ride.seated(1), c.child1);
    EXPECT_FLOAT_EQ(ride.car->keulintaarvo, c.keulinta);
    EXPECT_FLOAT_EQ(ride.car->eturenkaanmassaalas, c.massa);
    // The progress bar stays on screen for every level.
    EXPECT_NE(ride.named("FuelSystem").localPosition().x, 9999.f);
  }
}

TEST(TrackManagerLevels, PassengersRideOnTheBike) {
  // Track 75 lies in the band from 60 to 89, where both seats are taken.
  RidingScene ride(75);
  ride.start();
  GameObject& seats = ride.named("kyytilaisparent");
  // The seats must hang under the bike itself; as a separate object they would stay behind at the
  // start place when it drives off.
  EXPECT_EQ(seats.parent(), ride.bike);
  ride.game.frames(30);
  EXPECT_TRUE(seats.child(0)->activeInHierarchy());
  EXPECT_TRUE(seats.child(1)->activeInHierarchy());
}

// ---- the special modes -----------------------------------------------------------------------------

struct ModeCase {
  // The first number picks the mode. The second picks the scenery in all three modes, and in 998
  // the passengers as well.
  int maa, paivaon;
  bool child0, child1;
  float keulinta, massa;
  int tracktype;
  std::vector<std::string> actors;  // found by name afterwards
};

TEST(TrackManagerModes, DeliveryDailyAndChase) {
  // Scenery follows the day alike in each mode: 0 and 3 give set 3, 2 and 4 give set 2, and 1, 5,
  // 7 and the negative days give set 1. Mode 997 has its own tuning of 0.6 and 5 with both seats
  // empty, and 999 keeps the defaults.
  const ModeCase cases[] = {
      {997, 0, false, false, 0.6f, 5.f, 3, {"wheelkarry"}},
      {997, 2, false, false, 0.6f, 5.f, 2, {"wheelkarry"}},
      {997, 5, false, false, 0.6f, 5.f, 1, {"wheelkarry"}},
      {998, 0, true, false, 0.8f, 5.f, 3, {}},
      {998, 1, false, false, 1.f, 3.f, 1, {}},
      {998, 2, false, true, 1.2f, 2.8f, 2, {}},
      {998, 3, false, false, 1.f, 3.f, 3, {}},
      {998, 4, true, false, 0.8f, 5.f, 2, {}},
      {998, 7, true, true, 0.7f, 2.7f, 1, {}},
      {998, -1, true, true, 0.7f, 2.7f, 1, {}},
      {999, 3, false, false, 1.f, 3.f, 3, {"police"}},
      {999, 4, false, false, 1.f, 3.f, 2, {"police"}},
      {999, -2, false, false, 1.f, 3.f, 1, {"police"}},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE("maa " + std::to_string(c.maa) + " paivaon " + std::to_string(c.paivaon));
    RidingScene ride(c.maa, c.paivaon);
    ride.start();
    ASSERT_NE(ride.car, nullptr);
    EXPECT_EQ(ride.seated(0), c.child0);
    EXPECT_EQ(ride.seated(1), c.child1);
    EXPECT_FLOAT_EQ(ride.car->keulintaarvo, c.keulinta);
    EXPECT_FLOAT_EQ(ride.car->eturenkaanmassaalas, c.massa);
    EXPECT_EQ(ride.setUp->tracktype, c.tracktype);
    // The scenery track of the day, at the origin, named "maa"; no medal progress in the modes.
    GameObject* track = ride.scene().find(Name("maa"));
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->position(), (Vec3{0, 0, 0}));
    EXPECT_EQ(track->getComponent<maatieto>()->maatype, c.tracktype);
    // Both displays are put out of view by position, not removed, so other code can still find
    // them by name.
    EXPECT_EQ(ride.named("FuelSystem").localPosition(), (Vec3{9999, 9999, 0}));
    EXPECT_EQ(ride.named("mitalikuva").localPosition(), (Vec3{9999, 9999, 0}));
    for (const std::string& name : c.actors) EXPECT_NE(ride.scene().find(Name(name)), nullptr) << name;
    ride.game.frames(10);
    // The same pointer after ten more frames shows that the bike was neither replaced nor
    // destroyed once the mode's actors began to run.
    EXPECT_EQ(ride.scene().find(Name("mopo")), ride.bike);
  }
}

TEST(TrackManagerModes, ModeActorsArePlacedFromTheStartPlace) {
  struct Actor {
    int maa;
    const char* path;
    const char* name;  // the name it must carry afterwards
    Vec3 at;
  };
  // The last column is the offset from the start place. With the start moved to (10, 2, 0), the
  // police offset (-13, 1, -1) must end at (-3, 3, -1).
  const Actor actors[] = {
      {997, "playernamefolloow", "standin", {-1, 0, -1}},  // the label keeps its own name
      {997, "wheelkarry", "wheelkarry", {-2, 0, -1}},
      {998, "playernamefolloow", "standin", {-1, 0, -1}},
      {999, "police", "police", {-13, 1, -1}},
  };
  for (const Actor& a : actors) {
    SCOPED_TRACE(a.path);
    RidingScene ride(a.maa);
    // Stand-ins with another root name, so the set-up's naming shows.
    ride.game.engine().registerTemplate(a.path, [](Scene& s, GameObject* parent) -> GameObject& {
      return s.createObject("standin", parent);
    });
    ride.load();
    // The start place is moved off the origin between load and start, so an actor placed at a
    // fixed world position would fail. Its z stays 0, which is why the check below adds only x and
    // y.
    ride.named("alkupaikka").setPosition({10, 2, 0});
    ride.start();
    GameObject& actor = ride.named(a.name);
    EXPECT_EQ(actor.position(), (Vec3{10 + a.at.x, 2 + a.at.y, a.at.z}));
    EXPECT_EQ(ride.bike->position(), (Vec3{9, 2, -1}));
  }
}

TEST(TrackManagerModes, AMissingTemplateIsOneWarningAndTheSceneRunsOn) {
  RidingScene ride(3, 0, 99);  // no bike 99
  std::vector<std::string> warnings;
  // Only warnings that name the missing template are counted, so other messages of the scene
  // cannot upset the total of one.
  log::setSink([&](log::Level level, std::string_view line) {
    if (level == log::Level::Warning && line.find("mopo99") != std::string_view::npos) warnings.emplace_back(line);
  });
  ride.start();
  // These extra frames show that the warning is not repeated and that nothing in the scene needs
  // the bike in order to keep running.
  ride.game.frames(20);
  // The lambda holds a reference to the local list, which is destroyed before the riding scene, so
  // it must be unhooked before the test returns.
  log::setSink({});
  EXPECT_EQ(warnings.size(), 1u);
  EXPECT_EQ(ride.bike, nullptr);
  EXPECT_NE(ride.scene().find(Name("maa")), nullptr);  // the track is there all the same
}

// ---- the online race -------------------------------------------------------------------------------

TEST(TrackManagerOnline, SceneryFromTheRoomNameAndNoBike) {
  struct RoomCase {
    const char* room;
    // The profile's track choice before the start; the next field is what it must hold afterwards,
    // which differs only when the room name carries a marker.
    int storedBefore;
    int stored;
    int tracktype;
  };
  // A marker such as x2t- may stand anywhere in the name and its digit is stored as the choice;
  // with both x3t- and x0t- present, 0 wins. A name without one keeps the stored choice. Choices 0
  // to 3 show sets 1, 3, 2 and 2.
  const RoomCase cases[] = {
      {"Mia x0t-1234", 3, 0, 1}, {"x1t-9", 0, 1, 3},      {"room x2t-", 0, 2, 2},
      {"x3t-abc", 0, 3, 2},      {"x3t- x0t-", 2, 0, 1},  {"plain room", 1, 1, 3},
      {"", 2, 2, 2},
  };
  for (const RoomCase& c : cases) {
    SCOPED_TRACE(c.room);
    RidingScene ride(9999);
    ride.game.profile().setInt(keys::multitrackis, c.storedBefore);
    // A fitted stage on bike 0 gives the last check its meaning: without it, selectedpart0 would
    // be 0 even if the set-up did read the parts.
    ride.game.profile().setInt(keys::partInUse(0, 0), 2);
    ride.load();
    // The name has to be in place before the first frame, because the set-up turns it into a track
    // choice when it starts.
    ride.setUp->roomName = c.room;
    ride.start();
    EXPECT_EQ(ride.game.profile().getInt(keys::multitrackis), c.stored);
    EXPECT_EQ(ride.setUp->tracktype, c.tracktype);
    EXPECT_EQ(ride.bike, nullptr);
    GameObject* track = ride.scene().find(Name("maa"));
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->getComponent<maatieto>()->maatype, c.tracktype);
    EXPECT_EQ(RidingScene::shownSet(ride.named("etuliikkuja")), c.tracktype);
    // No part display on the online track.
    ride.game.frames(20);
    EXPECT_EQ(ride.setUp->selectedpart0, 0);
  }
}

// Number 1000 lies between the modes and 9999: neither an ordinary level nor the online track.
TEST(TrackManagerOnline, OtherNumbersAboveTheModesCreateNothing) {
  RidingScene ride(1000);
  ride.start();
  EXPECT_EQ(ride.bike, nullptr);
  EXPECT_EQ(ride.scene().find(Name("maa")), nullptr);
}

// ---- scenery sets ----------------------------------------------------------------------------------

TEST(TrackManagerScenery, OneSetShowsWithItsSkyColour) {
  // Indexed by scenery set. Entry 0 only fills the place, since set 0 leaves the camera's own
  // background as it is.
  const Color skies[] = {{0, 0, 0, 0}, {0.1529f, 0.6f, 0.9921f, 1}, {0.1686f, 0.3843f, 0.6313f, 1},
                         {0.933f, 0.5803f, 0.8627f, 1}};
  Color ownColour;
  {
    RidingScene plain(0);
    // Loaded but not started, so the colour read here is the scene's own, before the set-up can
    // change it. The block ends this runtime before the next one is made.
    plain.load();
    ownColour = plain.named("Main Camera").getComponent<Camera>()->backgroundColor;
  }
  for (int set = 0; set < 4; ++set) {
    SCOPED_TRACE("set " + std::to_string(set));
    // The search needs at least one template map for each set from 0 to 3. The index found also
    // serves as the track number, because levels 0 to 29 use the template of the same number.
    int templateIndex = 0;
    while (mapScenery(templateIndex) != set) ++templateIndex;  // the first track of that set
    RidingScene ride(templateIndex);
    ride.load();
    GameObject& cam = ride.named("Main Camera");
    // With nothing on before the start, a set seen afterwards was switched on by the set-up and
    // not left on in the scene.
    for (GameObject* group : {cam.child(0), cam.child(1), &ride.named("etuliikkuja"), &ride.named("etuliikkuja2")})
      EXPECT_EQ(RidingScene::shownSet(*group), -1) << group->name() << " before the start";
    ride.start();
    EXPECT_EQ(ride.setUp->tracktype, set);
    for (GameObject* group : {cam.child(0), cam.child(1), &ride.named("etuliikkuja"), &ride.named("etuliikkuja2")}) {
      // Four children are the least that lets sets 0 to 3 each have their own; the next check then
      // demands that exactly the wanted one is on.
      EXPECT_GE(group->childCount(), 4) << group->name();
      EXPECT_EQ(RidingScene::shownSet(*group), set) << group->name();
    }
    EXPECT_EQ(cam.getComponent<Camera>()->backgroundColor, set == 0 ? ownColour : skies[set]);
  }
}

TEST(TrackManagerScenery, AnUnknownSetShowsNothing) {
  RidingScene ride(0);
  ride.load();
  // Replaces the track's template after the load and before the start. Its scenery number 7 must
  // reach tracktype unchanged, though no set answers to it.
  ride.game.engine().registerTemplate("maa0", [](Scene& s, GameObject* parent) -> GameObject& {
    GameObject& t = s.createObject("odd", parent);
    t.addComponent<maatieto>().maatype = 7;
    return t;
  });
  ride.start();
  EXPECT_EQ(ride.setUp->tracktype, 7);
  EXPECT_EQ(RidingScene::shownSet(*ride.named("Main Camera").child(0)), -1);
  EXPECT_EQ(RidingScene::shownSet(ride.named("etuliikkuja")), -1);
}

// ---- the bike's part stages ------------------------------------------------------------------------

TEST(TrackManagerParts, StagesShowOnTheBikeATenthOfASecondAfterTheStart) {
  RidingScene ride(3, 0, 4);
  // One stage for each part slot from 0 to 4, all stored for bike 4. Slots 0 and 4 share stage 2;
  // the others differ, so most mix-ups between slots would show.
  const int stages[5] = {2, 4, 3, 1, 2};
  for (int s = 0; s < 5; ++s) ride.game.profile().setInt(keys::partInUse(s, 4), stages[s]);
  ride.game.profile().setInt(keys::partInUse(0, 0), 4);  // another bike's stage stays out of it
  ride.start();
  GameObject& pipes = ride.named("putkiparent");
  GameObject& front = ride.named("WheelF");
  GameObject& rear = ride.named("WhellB");
  GameObject& fork = ride.named("etuiskariparent");
  // The alternatives that are on among children from..to.
  auto on = [](GameObject& parent, int from, int to) {
    std::vector<int> got;
    for (int i = from; i <= to; ++i)
      if (parent.child(i)->activeSelf()) got.push_back(i);
    return got;
  };
  // Undressed at first: the template's defaults.
  ride.game.frames(4, 0.02f);
  EXPECT_EQ(on(pipes, 0, 4), std::vector<int>{0});
  EXPECT_EQ(on(fork, 1, 5), std::vector<int>{1});
  EXPECT_EQ(ride.setUp->selectedpart0, 0);

  // Three more frames make 0.14 s, so the delayed dressing has now run.
  ride.game.frames(3, 0.02f);
  EXPECT_EQ(ride.setUp->mopo, 4);
  EXPECT_EQ(ride.setUp->selectedpart0, 2);
  EXPECT_EQ(ride.setUp->selectedpart1, 4);
  EXPECT_EQ(ride.setUp->selectedpart2, 3);
  EXPECT_EQ(ride.setUp->selectedpart3, 1);
  EXPECT_EQ(ride.setUp->selectedpart4, 2);
  EXPECT_EQ(on(pipes, 0, 4), std::vector<int>{2});
  EXPECT_EQ(on(fork, 1, 5), std::vector<int>{3});
  // A wheel holds several groups of alternatives whose defaults are children 0, 5 and 10. Counted
  // from those, children 1, 8 and 12 stand for stages 1, 3 and 2; each default must go off, or two
  // alternatives would show at once.
  EXPECT_TRUE(front.child(1)->activeSelf());
  EXPECT_TRUE(front.child(8)->activeSelf());
  EXPECT_TRUE(front.child(12)->activeSelf());
  for (int i : {0, 5, 10}) EXPECT_FALSE(front.child(i)->activeSelf()) << i;
  EXPECT_TRUE(rear.child(1)->activeSelf());
  EXPECT_TRUE(rear.child(8)->activeSelf());
  for (int i : {0, 5}) EXPECT_FALSE(rear.child(i)->activeSelf()) << i;
  // The engine stage is the controller's: 50 per stage on top of the template's speed.
  EXPECT_EQ(ride.car->moottoriuppi, 4);
}

TEST(TrackManagerParts, StageZeroKeepsTheDefaults) {
  RidingScene ride(0);
  ride.start();
  // 0.2 s is past the delay, so the defaults seen below have survived the dressing and were not
  // merely left undressed.
  ride.game.frames(10, 0.02f);
  EXPECT_TRUE(ride.named("putkiparent").child(0)->activeSelf());
  EXPECT_TRUE(ride.named("etuiskariparent").child(1)->activeSelf());
  for (int i : {0, 5, 10}) EXPECT_TRUE(ride.named("WheelF").child(i)->activeSelf()) << i;
  for (int i : {0, 5}) EXPECT_TRUE(ride.named("WhellB").child(i)->activeSelf()) << i;
}

// ---- a whole run ----------------------------------------------------------------------------------

// Track 0 from the scene's start to its finish with the pedals worked through the UI: the set-up's
// targets decide the medal, and the run end stores the advance, the star and the unlock.
TEST(TrackManagerRun, TrackZeroFromTheStartToTheFinish) {
  RidingScene ride(0);
  ride.start();
  ASSERT_NE(ride.car, nullptr);
  Autopilot pilot(ride.game.engine(), ride.game.uiInput());
  ASSERT_TRUE(pilot.attach());
  float best = 0;
  // At most 12000 frames of 0.02 s, that is 240 s of riding time, so a run that never finishes
  // fails the test and does not hang it.
  for (int f = 0; f < 60 * 200 && ride.car->elossa == 1; ++f) {
    pilot.frame(0.02f);
    // The highest total seen during the run is kept, because the stars below are worked out from
    // the best result and not from the last frame's.
    best = std::max(best, ride.car->total());
  }
  ASSERT_EQ(ride.car->elossa, 0) << "no finish; stopped at x = " << ride.bike->position().x;
  // A crash ends the run as well, so a finish is told from it by the flip flag.
  EXPECT_FALSE(ride.car->_isFliped);
  const int T = trackTargets()[0];
  // This is the lowest target of the first band; above it at least one star is due.
  ASSERT_GT(best, static_cast<float>(T - 70));
  ProfileStore& profile = ride.game.profile();
  EXPECT_EQ(profile.getInt(keys::maa), 1);
  EXPECT_EQ(profile.getInt(keys::unlocked(1)), 1);
  const int stars = profile.getInt(keys::levelStars(0));
  // The offsets are those of levels 0 to 29. A best of T - 30 misses T - 20 but reaches T - 35, so
  // it earns 2 stars.
  EXPECT_EQ(stars, best >= static_cast<float>(T - 20) ? 3 : best >= static_cast<float>(T - 35) ? 2 : 1);
  EXPECT_EQ(ride.named("voittopanel").localPosition(), (Vec3{0, 0, 0}));
  // Only the beginning is compared, since the total that follows depends on the run. The text
  // counts levels from 1, so track 0 is Level 1.
  EXPECT_EQ(ride.named("victorytext").getComponent<ui::Text>()->text.rfind("Level 1 Complete\nTotal Wheelie: ", 0), 0u);
  const char* medals[] = {"", "medal_bronze", "medal_silver", "medal_gold"};
  EXPECT_EQ(ride.named("victoryimage").getComponent<ui::Image>()->picture, medals[stars]);
  EXPECT_GT(profile.getInt(keys::coins), 0);
}

// Scripts read and write the set-up by name; the targets go as numbers joined by commas.
TEST(TrackManagerFields, TargetsReadAndWriteAsText) {
  RidingScene ride(0);
  // Loading is enough here: the field is read and written through the type's description, without
  // a started scene.
  ride.load();
  const Field* f = trackmanager::staticType().findField(Name("targets"));
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->set(*ride.setUp, Value{std::string("400,-5,12")}));
  EXPECT_EQ(ride.setUp->targets, (std::vector<int>{400, -5, 12}));
  EXPECT_EQ(f->get(*ride.setUp), Value{std::string("400,-5,12")});
  // One item that is no number, or an empty item between two commas, makes the whole write fail.
  for (const char* bad : {"400,x", "1,,2"}) EXPECT_FALSE(f->set(*ride.setUp, Value{std::string(bad)})) << bad;
  EXPECT_FALSE(f->set(*ride.setUp, Value{3}));
  // The rejected writes must leave the list whole; taking over the leading 400 of the first bad
  // text would show here.
  EXPECT_EQ(ride.setUp->targets, (std::vector<int>{400, -5, 12}));
  EXPECT_TRUE(f->set(*ride.setUp, Value{std::string()}));
  EXPECT_TRUE(ride.setUp->targets.empty());
  ASSERT_NE(trackmanager::staticType().findOperation(Name("osatviiveella")), nullptr);
  // Registered as a routine, so a script that calls it by name has to run it as one and not expect
  // it to finish within the call.
  EXPECT_TRUE(trackmanager::staticType().findOperation(Name("osatviiveella"))->isRoutine);
}

}  // namespace
}  // namespace mopo
