// Scripted runs: what each command prints, and that mistakes print an error and the run goes on.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/script/ScriptRunner.h"

namespace mopo {
namespace {

// Feeds script text to a ScriptRunner and checks the JSON it prints together with the state it
// leaves in the engine. Gauge is the component the scripts read, write and call, through the names
// given in its TypeInfo. The fixture loads a small scene directly, and its run() builds a new
// runner for each call over the same engine. Scene, time and component values therefore carry over
// from one run() to the next within a test, and several tests rely on that.
class Gauge : public Component {
  MOPO_COMPONENT(Gauge)
 public:
  // 2.5 and the 1.5 that a script adds are exact in binary, so the results can be compared with
  // EXPECT_EQ after passing through JSON.
  float level = 2.5f;
  int bumps = 0;
  std::string label = "idle";
  void bump() { ++bumps; }
  void fill(float v) { level += v; }
};

// These strings are what scripts write: the type name and field form the path "Main
// Camera.Gauge.level", and the op names follow "send". Renaming one here breaks the scripts below.
const TypeInfo& Gauge::staticType() {
  static const TypeInfo t = TypeBuilder<Gauge>("Gauge")
                                .op("bump", &Gauge::bump)
                                .op("fill", &Gauge::fill)
                                .field("level", &Gauge::level)
                                .field("bumps", &Gauge::bumps)
                                .field("label", &Gauge::label)
                                .build();
  return t;
}

class ScriptTest : public ::testing::Test {
 protected:
  ScriptTest() {
    engine.registerScene(0, "first", [](Scene& s) {
      GameObject& g = s.createObject("Main Camera");
      g.setPosition({1, 2, 0});
      g.addComponent<Gauge>();
      s.createObject("hidden").setActive(false);
    });
    // The tests load this scene by its name, not by its number.
    engine.registerScene(3, "other", [](Scene& s) { s.createObject("elsewhere"); });
    engine.loadSceneNow(0);
  }

  // Runs the script and returns each printed line as JSON.
  std::vector<nlohmann::json> run(const std::string& script) {
    std::ostringstream out;
    ScriptRunner runner(engine, out);
    std::istringstream in(script);
    runner.run(in);
    std::vector<nlohmann::json> lines;
    std::istringstream printed(out.str());
    // A printed line that is not valid JSON makes parse throw and fails the test, so each call
    // also checks the output format.
    for (std::string line; std::getline(printed, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
  }

  Engine engine;
};

TEST_F(ScriptTest, ReadsWritesAndOperationsReachTheComponent) {
  auto out = run(
      "get \"Main Camera.Gauge.level\"\n"
      "set \"Main Camera.Gauge.label\" full\n"
      "send \"Main Camera\" bump\n"
      "send \"Main Camera\" fill float 1.5\n"
      "get \"Main Camera.Gauge.bumps\"\n"
      "get \"Main Camera.Gauge.level\"\n"
      "get \"Main Camera.Gauge.label\"\n");
  // Seven commands but four results: a successful set or send prints nothing.
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0]["value"], 2.5);
  EXPECT_EQ(out[1]["value"], 1);
  // 2.5 + 1.5: the float argument reached fill, which adds to the level instead of replacing it.
  EXPECT_EQ(out[2]["value"], 4.0);
  EXPECT_EQ(out[3]["value"], "full");
  EXPECT_EQ(out[0]["get"], "Main Camera.Gauge.level");
}

TEST_F(ScriptTest, ObjectShowsPlacementAndInactiveObjectsToo) {
  auto out = run("object \"Main Camera\"\nobject hidden\n");
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0]["position"][0], 1.0);
  EXPECT_EQ(out[0]["position"][1], 2.0);
  EXPECT_EQ(out[1]["active"], false);
}

// Every object once, children under their parents' path, hidden ones too but marked inactive.
TEST_F(ScriptTest, ObjectsListsTheSceneOrThoseWithAPrefix) {
  engine.registerScene(5, "nested", [](Scene& s) {
    GameObject& panel = s.createObject("panel");
    panel.setActive(false);
    s.createObject("panelbutton", &panel).setPosition({3, 4, 0});
    s.createObject("Canvas");
  });
  struct Case {
    const char* line;
    std::vector<std::string> paths;
  };
  // The prefix is matched against the object's own name, not its path: "panelb" finds
  // panel/panelbutton, though that path does not begin with it. Results come parent first, then
  // its children, then the next root.
  const Case cases[] = {
      {"objects", {"panel", "panel/panelbutton", "Canvas"}},
      {"objects panel", {"panel", "panel/panelbutton"}},
      {"objects panelb", {"panel/panelbutton"}},
      {"objects nothing", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    auto out = run(std::string("load nested\n") + c.line + "\n");
    ASSERT_EQ(out.size(), c.paths.size());
    for (std::size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i]["path"], c.paths[i]);
  }
  // No load here: the scene from the last loop run is still the current one.
  auto out = run("objects panelbutton\n");
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0]["name"], "panelbutton");
  EXPECT_EQ(out[0]["active"], false) << "active in the hierarchy: its parent is hidden";
  EXPECT_EQ(out[0]["position"], nlohmann::json({3.0, 4.0, 0.0}));
  auto wrong = run("objects a b\n");
  ASSERT_EQ(wrong.size(), 1u);
  EXPECT_EQ(wrong[0]["error"], "usage: objects [PREFIX]");
}

TEST_F(ScriptTest, FramesAndSecondsAdvanceGameTimeAndLoadSwitchesScene) {
  auto out = run("frames 30\nseconds 0.5\nload other\nframes 1\nobject elsewhere\n");
  // 30 frames are 0.5 s at 60 a second, "seconds 0.5" adds as much, and the frame after the load
  // adds 1/60. The sum also shows that loading a scene does not reset the game time.
  EXPECT_NEAR(engine.time().time, 1.0 + 1.0 / 60.0, 1e-4);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0]["object"], "elsewhere");
}

TEST_F(ScriptTest, MistakesPrintAnErrorAndTheRunGoesOn) {
  // The lines fail at different points: unknown command, object, component or field, a value that
  // is not a number, a bad count, an unknown scene.
  const char* mistakes[] = {"fly away",
                            "get nobody.Gauge.level",
                            "get \"Main Camera.Nothing.level\"",
                            "get \"Main Camera.Gauge.nothing\"",
                            "set \"Main Camera.Gauge.level\" lots",
                            "object nobody",
                            "frames many",
                            "load nowhere"};
  for (const char* line : mistakes) {
    // The get after the mistake proves that the script was not abandoned, and its 0 that nothing
    // was bumped.
    auto out = run(std::string(line) + "\nget \"Main Camera.Gauge.bumps\"\n");
    ASSERT_EQ(out.size(), 2u) << line;
    EXPECT_TRUE(out[0].contains("error")) << line;
    EXPECT_EQ(out[1]["value"], 0) << line;
  }
}

// Lines the game cannot take: each prints one error naming its line, changes nothing, and the run
// goes on. Bytes that are not UTF-8 are never echoed (they would make the output not JSON).
TEST_F(ScriptTest, HostileLinesAreRefusedByLineAndTheRunGoesOn) {
  struct Case {
    std::string line;
    std::string says;
  };
  // The number rows pass their limits in different ways. 1e39 and -1e300 do not fit in a float,
  // whose largest value is about 3.4e38. 1000001 is one frame too many. 35791395 seconds at 60
  // frames each would be 2147483700 frames, more than a 32-bit int holds, while the allowed 16666
  // seconds make 999960, just within the frame limit.
  const std::vector<Case> cases = {
      {"\xff", "not UTF-8"},
      {"get \"Main Camera.Gauge.\xc3\"", "not UTF-8"},
      {"set \"Main Camera.Gauge.label\" \xed\xa0\x80", "not UTF-8"},  // a UTF-16 surrogate
      {"set \"Main Camera.Gauge.level\" 1e39", "cannot set"},
      {"send \"Main Camera\" fill float -1e300", "bad argument"},
      {"frames 1000001", "at most 1000000"},
      {"seconds 35791395", "at most 16666"},
      {"timescale 1e20", "at most 100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The leading frame puts the bad line second, so the reported line number can be told from a
    // constant 1.
    auto out = run("frames 1\n" + c.line + "\nget \"Main Camera.Gauge.level\"\nget \"Main Camera.Gauge.label\"\n");
    ASSERT_EQ(out.size(), 3u);
    EXPECT_NE(out[0]["error"].get<std::string>().find(c.says), std::string::npos) << out[0];
    EXPECT_EQ(out[0]["line"], 2);
    EXPECT_EQ(out[1]["value"], 2.5);
    EXPECT_EQ(out[2]["value"], "idle");
  }
  EXPECT_EQ(engine.time().timeScale, 1.f);
  // One frame for each run's first line and none more: the refused frames and seconds commands
  // advanced nothing, not even partly.
  EXPECT_EQ(engine.time().frameCount, static_cast<std::int64_t>(cases.size()));
}

// Text that is already inside the game (a profile or scene value) prints with its stray bytes
// replaced, instead of throwing out of the run.
TEST_F(ScriptTest, StoredTextThatIsNotUtf8StillPrints) {
  // Written straight into the component, because a script line holding this byte would be refused
  // before it got there.
  engine.scene()->find(Name("Main Camera"))->getComponent<Gauge>()->label = "caf\xe9";
  auto out = run("get \"Main Camera.Gauge.label\"\n");
  ASSERT_EQ(out.size(), 1u);
  // The bytes EF BF BD are U+FFFD, the replacement character, in UTF-8. The valid text before the
  // stray byte is kept.
  EXPECT_EQ(out[0]["value"], "caf\xef\xbf\xbd");
}

TEST_F(ScriptTest, QuitStopsTheScript) {
  auto out = run("quit\nget \"Main Camera.Gauge.bumps\"\n");
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace mopo
