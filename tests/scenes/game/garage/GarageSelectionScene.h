#pragma once
// A running game (GameRuntime) with the parts of the garage that choosing bikes, stages and tracks
// touches: "Canvas", "renderplace", the play button "toplay" (disabled), "sound1" with its drill,
// "bikemenu" with the real preview `bikelogic`, its labels, 14 bike buttons and the stage groups
// "partsparent1" to "partsparent5"; the page chooser "levelmenu" with six page buttons bound to the real
// `garagemenu` page fills; "levelmenu2" whose `contentlevel` holds the 30 track buttons; two special
// track buttons; and the online track chooser. Every button starts disabled so starts that open them
// show. Panels start hidden.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "engine/audio/AudioSourceComponent.h"
#include "engine/audio/ClipLibrary.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widgets.h"
#include "game/garage/Panels.h"
#include "game/garage/buyparts.h"
#include "game/garage/daystounlock.h"
#include "game/garage/garagemenu.h"
#include "game/garage/levelbutton.h"
#include "game/garage/selectbike.h"
#include "game/garage/trackselectia.h"
#include "game/garage/unlocklevelia.h"
#include "game/ride/sound1.h"
#include "game/tracks/bikelogic.h"
#include "scenes/GameRuntime.h"
#include "scenes/sounds/GameSounds.h"

namespace mopo::test {

// Counts the drill requests that reach "sound1", next to the real `sound1` that plays them.
class DrillProbe : public Component {
  MOPO_COMPONENT(DrillProbe)
 public:
  int drills = 0;
  void soitadrill() { ++drills; }
};

inline const TypeInfo& DrillProbe::staticType() {
  static const TypeInfo t = TypeBuilder<DrillProbe>("DrillProbe").op("soitadrill", &DrillProbe::soitadrill).build();
  return t;
}

class GarageSelectionScene {
 public:
  static constexpr int kScene = 44;  // an index no real scene uses
  static constexpr int kBikes = 14;
  static constexpr Vec3 kRenderplace{3, -1, 0};
  // Special track buttons: one open, one whose scene value keeps it shut.
  static constexpr int kPoliceTrack = 999;
  static constexpr int kShutTrack = 998;

  GarageSelectionScene() {
    engine().registerScene(kScene, "garage-selection-test", [this](Scene& s) { build(s); });
  }

  // One garage start, with a few frames for the starts and the preview's delayed pass.
  void visit() {
    ASSERT_TRUE(engine().loadSceneNow(kScene));
    runtime.frames(15);
  }
  // A press on a button, then frames enough for removals and the preview's delayed pass.
  void click(const std::string& name) {
    ASSERT_TRUE(runtime.uiInput().clickElement(object(name))) << name;
    runtime.frames(10);
  }
  void showBikeMenu() { showPanel(object("bikemenu")); }

  Engine& engine() { return runtime.engine(); }
  Scene& scene() { return *engine().scene(); }
  ProfileStore& profile() { return runtime.profile(); }
  GameObject& object(const std::string& name) {
    GameObject* o = scene().find(Name(name));
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
  bool shown(const std::string& panel) { return object(panel).localPosition() == kPanelShown; }
  bool enabled(const std::string& name) { return object(name).getComponent<ui::Button>()->interactable; }
  std::string text(const std::string& name) { return object(name).getComponentInChildren<ui::Text>()->text; }

  bikelogic& preview() { return *object("bikemenu").getComponent<bikelogic>(); }
  int drills() { return object("sound1").getComponent<DrillProbe>()->drills; }
  static std::string stageName(int slot, int stage) {
    return "stage" + std::to_string(slot) + "_" + std::to_string(stage);
  }
  GameObject& stageObject(int slot, int stage) { return object(stageName(slot, stage)); }
  buyparts& stage(int slot, int stage) { return *stageObject(slot, stage).getComponent<buyparts>(); }
  Color stageTint(int slot, int stage) {
    return stageObject(slot, stage).getComponentInChildren<ui::Image>()->color;
  }
  // Track button i of the page.
  GameObject& trackObject(int i) { return *object("contentlevel").child(i); }
  levelbutton& track(int i) { return *trackObject(i).getComponent<levelbutton>(); }

  GameRuntime runtime;

 private:
  static GameObject& node(Scene& s, const std::string& name, GameObject& parent, Vec3 at = {}) {
    GameObject& o = s.createObject(name, &parent);
    o.setLocalPosition(at);
    return o;
  }
  static GameObject& button(GameObject& parent, const std::string& name, const std::string& caption, Vec2 size,
                            Vec3 at, GameObject& target, const char* op) {
    GameObject& b = ui::makeButton(parent, name, caption, size, at);
    auto* face = b.getComponent<ui::Button>();
    face->interactable = false;
    face->onClick.bind(target, Name(op));
    return b;
  }

  // The screen is split so that every button can be pressed whichever panels are shown: bike and stage
  // buttons above, track pages below, page buttons on the right.
  void build(Scene& s) {
    GameObject& canvas = ui::makeCanvas(s);
    GameObject& place = s.createObject("renderplace");
    place.setPosition(kRenderplace);

    GameObject& menus = node(s, "menus", canvas);
    auto& menu = menus.addComponent<garagemenu>();

    button(canvas, "toplay", "PLAY", {120, 50}, {580, -330, 0}, menus, "toplay");

    GameObject& sounds = s.createObject("sound1");
    sounds.addComponent<AudioSourceComponent>();
    sounds.addComponent<sound1>().drill = &runtime.clips().clip(sounds::kDrill);
    sounds.addComponent<DrillProbe>();

    // The bike and parts menu.
    GameObject& bikemenu = node(s, "bikemenu", canvas, kPanelHidden);
    auto& logic = bikemenu.addComponent<bikelogic>();
    for (int b = 0; b < kBikes; ++b) logic.bikenames.push_back("Bike " + std::to_string(b));
    ui::makeLabel(bikemenu, "bikename", "", {300, 30}, 20, {300, 160, 0});
    ui::makeLabel(bikemenu, "odo", "", {300, 30}, 20, {300, 120, 0});
    ui::makeLabel(bikemenu, "bikewheelie", "", {300, 30}, 20, {300, 80, 0});
    for (int b = 0; b < kBikes; ++b) {
      const Vec3 at{-580.f + 84.f * static_cast<float>(b % 7), 320.f - 50.f * static_cast<float>(b / 7), 0};
      const std::string name = "bike" + std::to_string(b);
      GameObject& o = ui::makeButton(bikemenu, name, "Bike", {80, 44}, at);
      o.getComponent<ui::Button>()->interactable = false;
      o.getComponent<ui::Button>()->onClick.bind(o, Name("clickmee"));
      o.child(1)->getComponent<ui::Text>()->text = "Opens in 3 days";
      o.addComponent<selectbike>().bikenumber = b;
      o.addComponent<daystounlock>();
    }
    for (int slot = 0; slot < 5; ++slot) {
      GameObject& group = node(s, "partsparent" + std::to_string(slot + 1), bikemenu,
                               {-560.f, 200.f - 50.f * static_cast<float>(slot), 0});
      for (int st = 0; st < 5; ++st) {
        GameObject& o = ui::makeButton(group, stageName(slot, st), std::to_string(st), {44, 44},
                                       {50.f * static_cast<float>(st), 0, 0});
        o.getComponent<ui::Button>()->interactable = false;
        o.getComponent<ui::Button>()->onClick.bind(o, Name("clickmee"));
        auto& parts = o.addComponent<buyparts>();
        parts.mytype = slot;
        parts.mynumber = st;
      }
    }

    // The page chooser. Page 2 has an extra text that goes at start; page 3 has one flagged as absent.
    GameObject& levelmenu = node(s, "levelmenu", canvas, kPanelHidden);
    const char* pageOps[6] = {"tolevelmenu2",  "tolevelmenu2b", "tolevelmenu2c",
                              "tolevelmenu2d", "tolevelmenu2e", "tolevelmenu2f"};
    for (int p = 0; p < 6; ++p) {
      GameObject& o = button(levelmenu, "page" + std::to_string(p + 1), "Page " + std::to_string(p + 1), {120, 40},
                             {580, 300.f - 50.f * static_cast<float>(p), 0}, menus, pageOps[p]);
      o.addComponent<unlocklevelia>().onkoalatekstia = p == 1 ? 1 : 0;
      if (p == 1 || p == 2) ui::makeLabel(o, "extra", "NEW", {60, 20}, 14, {0, -24, 0});
    }

    // One page of 30 track buttons: child 0 the label, child 1 the stars.
    GameObject& levelmenu2 = node(s, "levelmenu2", canvas, kPanelHidden);
    GameObject& content = node(s, "contentlevel", levelmenu2, {-600, -90, 0});
    menu.contentlevel = &content;
    for (int i = 0; i < 30; ++i) {
      GameObject& o = node(s, "level" + std::to_string(i), content,
                           {110.f * static_cast<float>(i % 10), -70.f * static_cast<float>(i / 10), 0});
      auto& face = o.addComponent<ui::Button>();
      face.size = {100, 60};
      face.interactable = false;
      face.onClick.bind(o, Name("clickme"));
      ui::makeLabel(o, "label", "", {100, 30}, 18, {0, 12, 0});
      GameObject& starsObject = node(s, "stars", o, {0, -14, 0});
      starsObject.addComponent<ui::Image>().size = {80, 24};
      starsObject.getComponent<ui::Image>()->raycastTarget = false;
      auto& level = o.addComponent<levelbutton>();
      level.star1 = "stars_1";
      level.star2 = "stars_2";
      level.star3 = "stars_3";
      level.tyhja = "stars_0";
    }

    // Special modes: their track and `unlocked` are scene values.
    for (const auto& [name, number, open] : {std::tuple{"policebutton", kPoliceTrack, 1},
                                             std::tuple{"shutbutton", kShutTrack, 0}}) {
      GameObject& o = ui::makeButton(canvas, name, name, {140, 40}, {name[0] == 'p' ? -500.f : -340.f, -330, 0});
      o.getComponent<ui::Button>()->onClick.bind(o, Name("clickme"));
      auto& level = o.addComponent<levelbutton>();
      level.mylevel = number;
      level.unlocked = open;
    }

    // The online track chooser: five tracks by index.
    GameObject& chooser = node(s, "trackselect", canvas, {0, -330, 0});
    chooser.addComponent<trackselectia>();
    for (int t = 0; t < 5; ++t) {
      GameObject& o = ui::makeButton(chooser, "onlinetrack" + std::to_string(t), std::to_string(t + 1), {50, 40},
                                     {60.f * static_cast<float>(t), 0, 0});
      o.getComponent<ui::Button>()->onClick.bind(chooser, Name("selectrack"), t);
    }
  }
};

}  // namespace mopo::test
