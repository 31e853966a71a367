// The track maps: every registered track template builds from its Tiled map into a ridable track, and
// a broken map is reported by file and object instead of crashing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/ride/Canister.h"
#include "game/ride/kolikko.h"
#include "game/tracks/maatieto.h"
#include "game/tracks/porttiosa2.h"
#include "scenes/GameRuntime.h"
#include "scenes/tracks/TrackMap.h"

namespace mopo {
namespace {

// A running game with an empty scene to build tracks in.
struct TrackWorld {
  // The scene is loaded here because scene() dereferences the engine's current scene. EXPECT is
  // used since gtest's ASSERT macros return from the function, which a constructor does not allow.
  TrackWorld() {
    game.engine().registerScene(50, "track-test", [](Scene&) {});
    EXPECT_TRUE(game.engine().loadSceneNow(50));
  }
  Scene& scene() { return *game.engine().scene(); }
  GameRuntime game;
};

// Gives 33 names: maa0 to maa29 with a finish, then maa9981 to maa9983, the scenery tracks.
std::vector<std::string> trackTemplates() {
  std::vector<std::string> names;
  for (int i = 0; i < 30; ++i) names.push_back("maa" + std::to_string(i));
  for (int s = 1; s <= 3; ++s) names.push_back("maa998" + std::to_string(s));
  return names;
}

// Looks at direct children only. The pointers are borrowed from the root and must not be used
// after the track is destroyed.
std::vector<GameObject*> childrenTagged(const GameObject& root, const char* tag) {
  std::vector<GameObject*> out;
  for (const auto& c : root.children())
    if (c->compareTag(Name(tag))) out.push_back(c.get());
  return out;
}

// Every template: a ground tagged "Ground" that the bike lands on from above, a start place at the
// origin with ground under it, the scenery set, and a finish "maali" except on the scenery tracks.
TEST(TrackTemplates, EveryTemplateBuildsARidableTrack) {
  TrackWorld world;
  // The count is compared again after the last template, so an error logged during any of the
  // builds fails the test even if the track looks right.
  const int errorsBefore = log::errorCount();
  for (const std::string& name : trackTemplates()) {
    SCOPED_TRACE(name);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    const bool scenery = name.rfind("maa998", 0) == 0;
    // The map is also read directly, to have values to hold the built track against.
    TrackLoad load = loadTrackMap(trackFolder() + "/" + name + ".json");
    ASSERT_TRUE(load.def) << load.error;
    EXPECT_GT(load.def->length(), scenery ? 2000.f : 400.f);

    GameObject* track = world.scene().instantiate(name);
    ASSERT_NE(track, nullptr);
    auto* info = track->getComponent<maatieto>();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->maatype, load.def->maatype);
    EXPECT_GE(info->maatype, 0);
    EXPECT_LE(info->maatype, 3);

    const auto grounds = childrenTagged(*track, "Ground");
    ASSERT_FALSE(grounds.empty());
    for (GameObject* g : grounds) {
      auto* edge = g->getComponent<EdgeCollider2D>();
      ASSERT_NE(edge, nullptr);
      // Right to left, so the solid side faces up.
      EXPECT_GT(edge->points().front().x, edge->points().back().x);
    }
    GameObject* start = track->findChild(Name("start"));
    ASSERT_NE(start, nullptr);
    // Map positions are read relative to the start, so it has to come out at exactly zero.
    EXPECT_EQ(start->position(), (Vec3{0, 0, 0}));

    // Straight down from just behind the start (where the bike appears) the first thing hit is ground.
    world.game.frames(1, 0.f);
    // Casts down 10 m at x = -1, where the riding scene puts the bike. The ground there must lie
    // between y = -2.7 and y = -2.3.
    auto hit = world.scene().physics().lineCast({-1.f, 0.f}, {-1.f, -10.f});
    ASSERT_TRUE(hit);
    EXPECT_TRUE(hit->gameObject->compareTag(Name("Ground")));
    EXPECT_NEAR(hit->point.y, -2.5f, 0.2f);

    const auto finishes = childrenTagged(*track, "maali");
    if (scenery) {
      EXPECT_TRUE(finishes.empty());
    } else {
      // ASSERT, because the next lines index the first finish.
      ASSERT_EQ(finishes.size(), 1u);
      auto* box = finishes[0]->getComponent<BoxCollider2D>();
      ASSERT_NE(box, nullptr);
      EXPECT_TRUE(box->isTrigger());
      EXPECT_GT(finishes[0]->position().x, 300.f);
      // The first medal of the first band lies 70 below the target, so 71 is the lowest target
      // that keeps it above zero.
      EXPECT_GT(load.def->target, 70) << "the base target must leave room for the first medal";
    }
    for (GameObject* coin : childrenTagged(*track, "coin")) {
      auto* k = coin->getComponent<kolikko>();
      ASSERT_NE(k, nullptr);
      // A rule for the game's own maps, narrower than what the reader takes: the reading test
      // below gets a coin of 250 through.
      EXPECT_TRUE(k->myarvo == 100 || k->myarvo == 200);
    }
    for (GameObject* gate : childrenTagged(*track, "porttiosa2")) EXPECT_NE(gate->getComponent<porttiosa2>(), nullptr);

    // Every track is built around the same origin, so this one has to be gone before the next: a
    // ground left behind could be what the next line cast hits.
    track->destroy();
    world.game.frames(1, 0.f);
  }
  EXPECT_EQ(log::errorCount(), errorsBefore);
}

// The maps are Tiled's own: where the editor is installed, each map saved again by Tiled reads into
// the same track (so an edit in the editor loses nothing the game uses).
TEST(TrackTemplates, TiledReadsAndWritesEveryMapUnchanged) {
  // The shell's own lookup gives a non-zero status when Tiled is not on the path. The test is then
  // skipped, not failed, so machines without the editor still pass.
  if (std::system("command -v tiled > /dev/null 2>&1") != 0) GTEST_SKIP() << "Tiled is not installed";
  const std::string dir = ::testing::TempDir() + "/tiled-roundtrip";
  std::filesystem::create_directories(dir);
  for (const std::string& name : trackTemplates()) {
    SCOPED_TRACE(name);
    const std::string from = trackFolder() + "/" + name + ".json";
    const std::string to = dir + "/" + name + ".json";
    // The offscreen platform lets Qt start without a display, and the runtime directory points at
    // the test's own folder. The quotes keep paths with spaces in one piece.
    const std::string command = "QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=" + dir + " tiled --export-map json '" +
                                from + "' '" + to + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "Tiled could not open or save the map";
    // Both files go through the same reader and the results are compared, not the text, since
    // Tiled is free to lay out the JSON in its own way.
    TrackLoad ours = loadTrackMap(from);
    TrackLoad saved = loadTrackMap(to);
    ASSERT_TRUE(ours.def) << ours.error;
    ASSERT_TRUE(saved.def) << saved.error;
    EXPECT_EQ(saved.def->maatype, ours.def->maatype);
    EXPECT_EQ(saved.def->target, ours.def->target);
    // Exact equality, with no tolerance: the saved coordinates must read back to the very same
    // points.
    EXPECT_EQ(saved.def->grounds, ours.def->grounds);
    // Sizes are asserted before the loops over coins, gates and props, as these index both lists
    // with one counter.
    ASSERT_EQ(saved.def->coins.size(), ours.def->coins.size());
    for (std::size_t i = 0; i < ours.def->coins.size(); ++i) {
      EXPECT_EQ(saved.def->coins[i].at, ours.def->coins[i].at);
      EXPECT_EQ(saved.def->coins[i].myarvo, ours.def->coins[i].myarvo);
    }
    ASSERT_EQ(saved.def->gates.size(), ours.def->gates.size());
    for (std::size_t i = 0; i < ours.def->gates.size(); ++i) EXPECT_EQ(saved.def->gates[i].trigger, ours.def->gates[i].trigger);
    EXPECT_EQ(saved.def->finish.has_value(), ours.def->finish.has_value());
    ASSERT_EQ(saved.def->props.size(), ours.def->props.size());
    for (std::size_t i = 0; i < ours.def->props.size(); ++i) {
      EXPECT_EQ(saved.def->props[i].kind, ours.def->props[i].kind);
      EXPECT_EQ(saved.def->props[i].kuvat, ours.def->props[i].kuvat);
      EXPECT_EQ(saved.def->props[i].picture, ours.def->props[i].picture);
    }
    EXPECT_EQ(saved.def->canisters.size(), ours.def->canisters.size());
  }
}

// A small valid map, as text, with one part replaced for each broken case.
std::string map(const std::string& properties, const std::string& ground, const std::string& extraLayers = "") {
  // Positions are in pixels, with 32 to the metre and the start at (64, 0). The ground text may be
  // empty, which leaves a ground layer with no objects. Extra layers are pasted straight after the
  // start layer, so their text has to begin with a comma.
  return R"({"orientation": "orthogonal", "tilewidth": 32, "tileheight": 32, "properties": )" + properties +
         R"(, "layers": [
      {"type": "objectgroup", "name": "ground", "objects": [)" + ground + R"(]},
      {"type": "objectgroup", "name": "start", "objects": [{"id": 2, "name": "start", "x": 64, "y": 0, "point": true}]})" +
         extraLayers + "]}";
}
const std::string kProps = R"([{"name": "maatype", "type": "int", "value": 2}])";
// Polyline points are offsets from the object's own x and y, so in pixels these are (0, 64), (320,
// 64) and (640, 32). Around the start and with y turned up, they become (-2, -2), (8, -2) and (18,
// -1) in metres.
const std::string kGround =
    R"({"id": 1, "name": "ground", "x": 0, "y": 64, "polyline": [{"x": 0, "y": 0}, {"x": 320, "y": 0}, {"x": 640, "y": -32}]})";

// Besides one object of each kind tried here, the map holds a tile layer, which must be passed
// over without an error, and a group layer, which must be opened to find the canister.
TEST(TrackMapReading, AGoodMapReadsIntoWorldMetresAroundTheStart) {
  TrackLoad load = parseTrackMap(
      map(kProps, kGround,
          R"(, {"type": "objectgroup", "name": "coins", "objects": [
                 {"id": 3, "x": 96, "y": 32, "point": true, "properties": [{"name": "myarvo", "type": "int", "value": 250}]}]},
               {"type": "objectgroup", "name": "gates", "objects": [
                 {"id": 4, "x": 160, "y": 0, "width": 16, "height": 64, "properties": [{"name": "trigger", "type": "bool", "value": true}]}]},
               {"type": "objectgroup", "name": "finish", "objects": [{"id": 5, "name": "maali", "x": 600, "y": -320, "width": 20, "height": 384}]},
               {"type": "tilelayer", "name": "sketch", "data": []},
               {"type": "group", "name": "extras", "layers": [
                 {"type": "objectgroup", "name": "fuel", "objects": [{"id": 6, "x": 128, "y": 0, "point": true}]}]})"),
      "good.json");
  ASSERT_TRUE(load.def) << load.error;
  const TrackDef& def = *load.def;
  EXPECT_EQ(def.maatype, 2);
  ASSERT_EQ(def.grounds.size(), 1u);
  // Tiled's y runs down: the last point is a metre higher; the start (64, 0) is the origin.
  EXPECT_EQ(def.grounds[0].front(), (Vec2{-2, -2}));
  // x is (640 - 64) / 32 = 18, and y is 64 - 32 = 32 pixels down, so -1.
  EXPECT_EQ(def.grounds[0].back(), (Vec2{18, -1}));
  ASSERT_EQ(def.coins.size(), 1u);
  // From pixel (96, 32): (96 - 64) / 32 = 1 across and 32 / 32 = 1 down.
  EXPECT_EQ(def.coins[0].at, (Vec2{1, -1}));
  EXPECT_EQ(def.coins[0].myarvo, 250);
  ASSERT_EQ(def.gates.size(), 1u);
  EXPECT_TRUE(def.gates[0].trigger);
  // Tiled gives a rectangle by its top left corner, the track by its centre. Across, 160 + 16 / 2
  // = 168, and (168 - 64) / 32 = 3.25. Down, 0 + 64 / 2 = 32 pixels, so -1.
  EXPECT_EQ(def.gates[0].box.centre, (Vec2{3.25f, -1}));
  EXPECT_EQ(def.gates[0].box.size, (Vec2{0.5f, 2}));
  ASSERT_TRUE(def.finish);
  // The centre is at pixel 600 + 20 / 2 = 610, and the start's 64 pixels are the 2 m taken off.
  EXPECT_FLOAT_EQ(def.finish->centre.x, 610.f / 32 - 2);
  // A canister inside a group layer, with the default amount.
  ASSERT_EQ(def.canisters.size(), 1u);
  EXPECT_EQ(def.canisters[0].at, (Vec2{2, 0}));
  EXPECT_EQ(def.canisters[0].fuel, 30.f);

  // Drawn right to left, the same ground reads the same.
  TrackLoad reversed = parseTrackMap(
      map(kProps, R"({"id": 1, "x": 640, "y": 32, "polyline": [{"x": 0, "y": 0}, {"x": -320, "y": 32}, {"x": -640, "y": 32}]})"),
      "reversed.json");
  ASSERT_TRUE(reversed.def) << reversed.error;
  // The offsets from (640, 32) give pixels (640, 32), (320, 64) and (0, 64), the points of kGround
  // in the opposite order. The reader has to bring both into one direction for them to compare
  // equal.
  EXPECT_EQ(reversed.def->grounds[0], def.grounds[0]);
}

// Each broken map gives an error naming the file and, where one is to blame, the object.
TEST(TrackMapReading, MalformedMapsGiveErrorsNamingFileAndObject) {
  struct Case {
    const char* what;
    std::string json;
    // Each piece must occur somewhere in the error text. The words around them are free to change.
    std::vector<std::string> mentions;
  };
  const std::string polyline = R"("polyline": [{"x": 0, "y": 0}, {"x": 320, "y": 0}])";
  // Each case spoils one thing in a map that is otherwise valid, so the error can only come from
  // that. Points are counted from 0: in "ground turning back" x runs 0, 64, 32, and the step back
  // is at point 2. The far point at 3.2e9 pixels would be 100,000 km away, well past the 50 km
  // limit. Faults in the map as a whole, such as a missing start, have no object to name.
  const std::vector<Case> cases = {
      {"not JSON", "{\"layers\": [", {"bad.json", "not valid JSON"}},
      {"not a map", "[1, 2]", {"bad.json", "not a Tiled map"}},
      {"isometric", R"({"orientation": "isometric", "tilewidth": 32, "tileheight": 32, "layers": []})",
       {"bad.json", "orthogonal"}},
      {"no maatype", map("[]", kGround), {"bad.json", "maatype"}},
      {"maatype out of range", map(R"([{"name": "maatype", "type": "int", "value": 7}])", kGround),
       {"bad.json", "maatype", "0..3"}},
      {"maatype as text", map(R"([{"name": "maatype", "type": "string", "value": "two"}])", kGround),
       {"bad.json", "maatype"}},
      {"no ground", map(kProps, ""), {"bad.json", "no ground"}},
      {"ground as a rectangle", map(kProps, R"({"id": 7, "name": "hill", "x": 0, "y": 0, "width": 10, "height": 10})"),
       {"bad.json", "object 7 \"hill\"", "\"ground\"", "polyline"}},
      {"ground with one point", map(kProps, R"({"id": 8, "x": 0, "y": 0, "polyline": [{"x": 0, "y": 0}]})"),
       {"bad.json", "object 8", "at least 2 points"}},
      {"ground turning back", map(kProps, R"({"id": 9, "x": 0, "y": 0, "polyline": [{"x": 0, "y": 0}, {"x": 64, "y": 0}, {"x": 32, "y": -10}]})"),
       {"bad.json", "object 9", "point 2"}},
      {"ground drawn backwards turning back", map(kProps, R"({"id": 22, "x": 0, "y": 0, "polyline": [{"x": 90, "y": 0}, {"x": 30, "y": 0}, {"x": 60, "y": -10}, {"x": 0, "y": 0}]})"),
       {"bad.json", "object 22", "point 2"}},
      {"ground point without y", map(kProps, R"({"id": 10, "x": 0, "y": 0, "polyline": [{"x": 0, "y": 0}, {"x": 64}]})"),
       {"bad.json", "object 10", "\"y\""}},
      {"ground point far away", map(kProps, R"({"id": 21, "x": 0, "y": 0, "polyline": [{"x": 0, "y": 0}, {"x": 3.2e9, "y": 0}]})"),
       {"bad.json", "object 21", "50 km"}},
      {"ground position as text", map(kProps, R"({"id": 11, "x": "left", "y": 0, )" + polyline + "}"),
       {"bad.json", "object 11", "\"x\""}},
      {"no start",
       R"({"orientation": "orthogonal", "tilewidth": 32, "tileheight": 32, "properties": )" + kProps +
           R"(, "layers": [{"type": "objectgroup", "name": "ground", "objects": [)" + kGround + "]}]}",
       {"bad.json", "no start"}},
      {"two starts",
       map(kProps, kGround, R"(, {"type": "objectgroup", "name": "start", "objects": [{"id": 12, "x": 0, "y": 0, "point": true}]})"),
       {"bad.json", "object 12", "second start"}},
      {"coin value as text",
       map(kProps, kGround, R"(, {"type": "objectgroup", "name": "coins", "objects": [{"id": 13, "name": "c", "x": 0, "y": 0, "properties": [{"name": "myarvo", "type": "string", "value": "ten"}]}]})"),
       {"bad.json", "object 13 \"c\"", "\"coins\"", "myarvo"}},
      {"gate without size",
       map(kProps, kGround, R"(, {"type": "objectgroup", "name": "gates", "objects": [{"id": 14, "x": 0, "y": 0, "point": true}]})"),
       {"bad.json", "object 14", "\"gates\"", "width"}},
      {"gate trigger as a number",
       map(kProps, kGround, R"(, {"type": "objectgroup", "name": "gates", "objects": [{"id": 15, "x": 0, "y": 0, "width": 8, "height": 64, "properties": [{"name": "trigger", "type": "int", "value": 1}]}]})"),
       {"bad.json", "object 15", "trigger"}},
      {"two finishes",
       map(kProps, kGround, R"(, {"type": "objectgroup", "name": "finish", "objects": [{"id": 16, "x": 0, "y": 0, "width": 8, "height": 64}, {"id": 17, "x": 9, "y": 0, "width": 8, "height": 64}]})"),
       {"bad.json", "object 17", "second finish"}},
      {"unknown prop",
       map(kProps, kGround, R"(, {"type": "objectgroup", "name": "props", "objects": [{"id": 18, "type": "cannon", "x": 0, "y": 0, "point": true}]})"),
       {"bad.json", "object 18", "cannon"}},
      {"flag with too few pictures",
       map(kProps, kGround, R"(, {"type": "objectgroup", "name": "props", "objects": [{"id": 19, "class": "flaganim", "x": 0, "y": 0, "point": true, "properties": [{"name": "kuvat", "type": "string", "value": "a,b"}]}]})"),
       {"bad.json", "object 19", "kuvat"}},
      {"fuel amount as text",
       map(kProps, kGround, R"(, {"type": "objectgroup", "name": "fuel", "objects": [{"id": 20, "x": 0, "y": 0, "point": true, "properties": [{"name": "fuel", "type": "string", "value": "lots"}]}]})"),
       {"bad.json", "object 20", "\"fuel\""}},
      {"misspelt layer", map(kProps, kGround, R"(, {"type": "objectgroup", "name": "coinz", "objects": []})"),
       {"bad.json", "coinz"}},
      {"layer without objects", map(kProps, kGround, R"(, {"type": "objectgroup", "name": "coins"})"),
       {"bad.json", "\"coins\"", "objects"}},
      {"properties not a list", map(R"({"maatype": 1})", kGround), {"bad.json", "properties"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The reader is given the text itself. The file name is passed only to appear in the messages,
    // and no such file has to exist.
    TrackLoad load = parseTrackMap(c.json, "bad.json");
    // A refused map gives no track at all, not one with the bad object left out.
    EXPECT_FALSE(load.def);
    for (const std::string& m : c.mentions) EXPECT_NE(load.error.find(m), std::string::npos) << load.error;
  }
}

// Values the game cannot take are refused where they enter, by object and value: numbers that would
// wrap, turn infinite or lose every digit on their way to the physics.
TEST(TrackMapReading, ValuesOutOfRangeAreRefusedByObjectAndValue) {
  struct Case {
    const char* what;
    std::string json;
    std::vector<std::string> mentions;
  };
  // Begins with a comma, because the result is passed to map() as an extra layer.
  auto layer = [](const char* name, const std::string& object) {
    return std::string(R"(, {"type": "objectgroup", "name": ")") + name + R"(", "objects": [)" + object + "]}";
  };
  // Begins with a comma too, as it follows other fields inside an object. The caller still has to
  // close the object.
  auto props = [](const std::string& list) { return R"(, "properties": [)" + list + "]"; };
  const std::string at = R"("x": 0, "y": 0, "point": true)";
  // The values are picked to look harmless after a careless conversion. Cut to 32 bits, 4294967296
  // becomes 0, 4294967297 becomes 1, a valid maatype, and -4294967196 becomes 100, an ordinary
  // coin value. 2147483647 does fit an int and is refused by the order's own range. 1e39 fits a
  // double but not a float, whose largest value is about 3.4e38. 1e400 does not even fit a double,
  // so that error names no object.
  const std::vector<Case> cases = {
      {"number beyond a double", map(kProps, R"({"id": 1, "x": 0, "y": 64, "polyline": [{"x": 0, "y": 0}, {"x": 1e400, "y": 0}]})"),
       {"bad.json", "beyond the range of a double", "1e400"}},
      {"huge coin rotation", map(kProps, kGround, layer("coins", R"({"id": 40, "x": 0, "y": 0, "rotation": 1e300})")),
       {"bad.json", "object 40", "rotation", "1e+300"}},
      {"huge gate rotation",
       map(kProps, kGround, layer("gates", R"({"id": 41, "x": 0, "y": 0, "width": 8, "height": 64, "rotation": -1e300})")),
       {"bad.json", "object 41", "rotation", "-1e+300"}},
      {"order at the int limit",
       map(kProps, kGround, layer("props", R"({"id": 42, "class": "sign", )" + at + props(R"({"name": "picture", "type": "string", "value": "track_sign_wheelie"}, {"name": "order", "type": "int", "value": 2147483647})") + "}")),
       {"bad.json", "object 42", "order", "-10000..10000", "2147483647"}},
      {"order that wraps",
       map(kProps, kGround, layer("props", R"({"id": 43, "class": "sign", )" + at + props(R"({"name": "picture", "type": "string", "value": "track_sign_wheelie"}, {"name": "order", "type": "int", "value": 4294967296})") + "}")),
       {"bad.json", "object 43", "order", "out of range", "4294967296"}},
      {"maatype that wraps to 1", map(R"([{"name": "maatype", "type": "int", "value": 4294967297}])", kGround),
       {"bad.json", "maatype", "out of range", "4294967297"}},
      {"myarvo that wraps",
       map(kProps, kGround, layer("coins", R"({"id": 44, )" + at + props(R"({"name": "myarvo", "type": "int", "value": -4294967196})") + "}")),
       {"bad.json", "object 44", "myarvo", "out of range", "-4294967196"}},
      {"vauhti beyond a float",
       map(kProps, kGround, layer("props", R"({"id": 45, "class": "pyorita", )" + at + props(R"({"name": "vauhti", "type": "float", "value": 1e39})") + "}")),
       {"bad.json", "object 45", "vauhti", "out of range", "1e+39"}},
      {"fuel beyond a float",
       map(kProps, kGround, layer("fuel", R"({"id": 46, )" + at + props(R"({"name": "fuel", "type": "float", "value": -1e300})") + "}")),
       {"bad.json", "object 46", "fuel", "out of range", "-1e+300"}},
      {"tile width with a fraction",
       R"({"orientation": "orthogonal", "tilewidth": 32.5, "tileheight": 32.5, "layers": []})",
       {"bad.json", "tilewidth", "32.5"}},
      {"tile width beyond an int",
       R"({"orientation": "orthogonal", "tilewidth": 1e300, "tileheight": 32, "layers": []})",
       {"bad.json", "tilewidth", "1e+300"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TrackLoad load = parseTrackMap(c.json, "bad.json");
    EXPECT_FALSE(load.def);
    // The message must quote the value as it was before any narrowing, so the number can be found
    // in the map. A double is shown in printed form: 1e300 in the map is 1e+300 here.
    for (const std::string& m : c.mentions) EXPECT_NE(load.error.find(m), std::string::npos) << load.error;
  }
}

// Group layers nested far deeper than the call stack goes still read: the walk keeps its own stack.
TEST(TrackMapReading, DeeplyNestedGroupsRead) {
  const std::string start = R"({"type": "objectgroup", "name": "start", "objects": [{"id": 2, "x": 64, "y": 0, "point": true}]})";
  std::string nested;
  for (int i = 0; i < 100000; ++i) nested += R"({"type": "group", "name": "g", "layers": [)";
  // The start sits in the innermost group, so a walk that stopped at some depth would end with a
  // map that has no start.
  nested += start;
  // Each group opened one object and one list, so the same number of closing pairs is needed for
  // valid JSON.
  for (int i = 0; i < 100000; ++i) nested += "]}";
  // Put together by hand because map() adds a start of its own, and a second start is an error.
  const std::string json = R"({"orientation": "orthogonal", "tilewidth": 32, "tileheight": 32, "properties": )" + kProps +
                           R"(, "layers": [{"type": "objectgroup", "name": "ground", "objects": [)" + kGround + "]}, " +
                           nested + "]}";
  TrackLoad load = parseTrackMap(json, "deep.json");
  ASSERT_TRUE(load.def) << load.error;
  EXPECT_EQ(load.def->grounds.size(), 1u);
}

// With the art to check against, a prop's picture that is not there is an error, not a blank prop.
TEST(TrackMapReading, UnknownPicturesAreErrorsWhenTheArtIsGiven) {
  GameRuntime game;
  // The property text goes in between two quotes, so it starts with a bare name and ends with a
  // bare value. Passing picture", "type": "string", "value": "abc gives the object {"name":
  // "picture", "type": "string", "value": "abc"}.
  auto prop = [](const std::string& cls, const std::string& property) {
    return map(kProps, kGround,
               R"(, {"type": "objectgroup", "name": "props", "objects": [{"id": 50, "class": ")" + cls +
                   R"(", "x": 0, "y": 0, "point": true, "properties": [{"name": ")" + property + "\"}]}]}");
  };
  const std::string sign = prop("sign", R"(picture", "type": "string", "value": "track_sign_wheely)");
  // The error has to name the middle picture of the three, so looking up just the first one would
  // not do.
  const std::string flag = prop("flaganim", R"(kuvat", "type": "string", "value": "track_flag_0,track_flag_9,track_flag_2)");
  const std::string spinner = prop("pyorita", R"(picture", "type": "string", "value": ")");
  for (const auto& [json, name] : {std::pair{sign, "track_sign_wheely"}, {flag, "track_flag_9"}, {spinner, ""}}) {
    SCOPED_TRACE(name);
    // The same text is first read without the art and must pass, which shows that the refusal
    // below comes from the picture lookup and not from a slip in the map.
    EXPECT_TRUE(parseTrackMap(json, "art.json").def);
    TrackLoad load = parseTrackMap(json, "art.json", &game.pictures());
    EXPECT_FALSE(load.def);
    EXPECT_NE(load.error.find("object 50"), std::string::npos) << load.error;
    EXPECT_NE(load.error.find("no picture named \"" + std::string(name) + "\""), std::string::npos) << load.error;
  }
}

// A template whose map is broken or missing logs one error naming the file and still gives a track
// object, so the riding scene goes on instead of crashing.
TEST(TrackTemplates, ABrokenMapLogsAndBuildsAnEmptyTrack) {
  TrackWorld world;
  const std::string dir = ::testing::TempDir();
  const std::string broken = dir + "/broken-track.json";
  {
    std::FILE* f = std::fopen(broken.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // Both points have x = 5, so this ground goes straight down without moving along, which the
    // reader refuses.
    const std::string text = map(kProps, R"({"id": 31, "name": "cliff", "x": 0, "y": 0, "polyline": [{"x": 5, "y": 0}, {"x": 5, "y": 90}]})");
    std::fputs(text.c_str(), f);
    // Closing flushes the text to disk, which must happen before a template reads the file.
    std::fclose(f);
  }
  std::vector<std::string> errors;
  // Set before the templates are registered, so the two errors expected below are the total for
  // registering and building. The line is a view, so each one is copied into a string to keep it.
  log::setSink([&](log::Level level, std::string_view line) {
    if (level == log::Level::Error) errors.emplace_back(line);
  });
  registerTrackTemplate(world.game.engine(), "maa-broken", broken);
  registerTrackTemplate(world.game.engine(), "maa-missing", dir + "/no-such-track.json");
  GameObject* a = world.scene().instantiate("maa-broken");
  GameObject* b = world.scene().instantiate("maa-missing");
  // The sink holds a reference to the local list of errors. It is taken out before the first
  // ASSERT that follows, since a failing ASSERT returns at once and would leave the log writing
  // into a list that is gone.
  log::setSink({});
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // The track object still carries its maatieto, so code that asks the track for it gets an answer
  // even though there is no ground.
  EXPECT_NE(a->getComponent<maatieto>(), nullptr);
  EXPECT_EQ(a->childCount(), 0);
  ASSERT_EQ(errors.size(), 2u);
  // Errors come in the order of the builds: the broken map first, then the missing one.
  EXPECT_NE(errors[0].find("broken-track.json"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("object 31 \"cliff\""), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("no-such-track.json"), std::string::npos) << errors[1];
  // Runs the scene on for a few frames with both empty tracks in it.
  world.game.frames(3);
}

// A template keeps its last read of the map, but each build reads the file again: a map edited on disk
// between two rides builds as edited, and an edit back builds as before.
TEST(TrackTemplates, AMapEditedBetweenBuildsBuildsAsEdited) {
  TrackWorld world;
  const std::string file = ::testing::TempDir() + "/edited-track.json";
  // Opening with "w" empties the file, so each call replaces the whole map. A failing ASSERT
  // leaves only this lambda, which has to return void for it.
  auto write = [&](const std::string& coins) {
    std::FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(map(kProps, kGround, R"(, {"type": "objectgroup", "name": "coins", "objects": [)" + coins + "]}").c_str(), f);
    std::fclose(f);
  };
  // Builds the track afresh, counts its coins and clears it away again, so no count includes coins
  // of an earlier build. It returns a number, which rules out ASSERT here.
  auto coinsBuilt = [&] {
    GameObject* track = world.scene().instantiate("maa-edited");
    EXPECT_NE(track, nullptr);
    int n = 0;
    // The comparison adds 1 for a child with a kolikko and 0 for any other.
    for (const auto& c : track->children()) n += c->getComponent<kolikko>() != nullptr;
    track->destroy();
    world.game.frames(1);
    return n;
  };
  const std::string one = R"({"id": 3, "x": 96, "y": 32, "point": true})";
  const std::string two = one + R"(, {"id": 4, "x": 128, "y": 32, "point": true})";
  write(one);
  // Registered just once, after the file exists. The later edits reach the template only through
  // the file.
  registerTrackTemplate(world.game.engine(), "maa-edited", file);
  const int first = coinsBuilt();
  EXPECT_EQ(first, 1);
  // A second build from the untouched file must give the same count, so building may not use up or
  // change the read that the template keeps.
  EXPECT_EQ(coinsBuilt(), first);
  write(two);
  EXPECT_EQ(coinsBuilt(), 2);
  write(one);
  // A template still holding the two-coin map would give 2 here.
  EXPECT_EQ(coinsBuilt(), first);
}

}  // namespace
}  // namespace mopo
