// The garage and the ride on screens of every shape a player may hold: the buttons a player needs are
// on the screen and take a finger, and the pictures that matter are not under the UI.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/FrameContents.h"
#include "engine/render/Screen.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiInput.h"
#include "game/profile/ProfileKeys.h"
#include "scenes/GameRuntime.h"

namespace mopo {
namespace {

const Screen kScreens[] = {{1280, 720}, {2340, 1080}, {720, 1280}, {640, 360}, {2520, 1080}, {1080, 2520}};

std::string shape(Screen s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

bool overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

class ScreenShapes : public ::testing::TestWithParam<Screen> {
 protected:
  ScreenShapes() : screen(GetParam()) { game.engine().services().provide<Screen>(&screen); }
  ~ScreenShapes() override { game.engine().services().provide<Screen>(nullptr); }

  GameObject& at(const std::string& name) {
    GameObject* o = game.engine().scene()->find(Name(name));
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
  void tap(const std::string& name) {
    EXPECT_TRUE(game.uiInput().clickElement(at(name))) << name << " on " << shape(screen);
    game.frames(2);
  }
  // A finger on the element's centre would land on it: on the screen and not covered.
  bool reachable(GameObject& o) {
    auto* e = o.getComponent<ui::UiElement>();
    if (!e || !visible().contains(e->canvasCentre())) return false;
    ui::UiElement* hit = game.uiInput().elementAt(e->canvasCentre());
    for (GameObject* h = hit ? &hit->gameObject() : nullptr; h; h = h->parent())
      if (h == &o) return true;
    return false;
  }
  bool reachable(const std::string& name) { return reachable(at(name)); }
  Rect canvasRect(const std::string& name) { return at(name).getComponent<ui::UiElement>()->canvasRect(); }
  // A world box (centre and size) on the canvas, through the main camera.
  Rect worldOnCanvas(Vec2 centre, Vec2 size) {
    const Camera* camera = findMainCamera(*game.engine().scene());
    const CanvasMapping m = CanvasMapping::fit(screen.width, screen.height);
    const Vec2 a = m.toCanvas(camera->worldToScreen({centre.x - size.x / 2, centre.y - size.y / 2}));
    const Vec2 b = m.toCanvas(camera->worldToScreen({centre.x + size.x / 2, centre.y + size.y / 2}));
    return {a.x, a.y, b.x - a.x, b.y - a.y};
  }
  Rect visible() { return game.uiInput().visibleCanvas(); }

  Screen screen;
  GameRuntime game;
};

TEST_P(ScreenShapes, GarageButtonsAreOnTheScreenAndTheBikeMenuLeavesTheBikeInView) {
  game.profile().setInt(keys::tutotehty, 1);
  ASSERT_TRUE(game.loadScene("0"));
  game.frames(30);
  for (const char* name : {"playbutton", "namebutton", "shopbutton", "rankingbutton", "racebutton", "musicbutton"})
    EXPECT_TRUE(reachable(name)) << name << " on " << shape(screen);
  // The veil of a panel covers the whole screen.
  tap("playbutton");
  const Rect veil = at("levelmenu").getComponent<ui::Image>()->canvasRect();
  const Rect all = visible();
  EXPECT_TRUE(veil.x <= all.x && veil.y <= all.y && veil.x + veil.w >= all.x + all.w && veil.y + veil.h >= all.y + all.h)
      << shape(screen);
  for (const char* name : {"page6", "policebutton", "onlinebutton", "closelevelmenu"})
    EXPECT_TRUE(reachable(name)) << name << " on " << shape(screen);
  tap("page1");
  EXPECT_TRUE(reachable("level29")) << shape(screen);
  tap("level4");
  for (const char* name : {"toplay", "bikeback", "bike13", "partsparent5"}) {
    GameObject& o = at(name);
    GameObject& target = o.getComponent<ui::UiElement>() ? o : *o.child(4);  // a part group: its last stage
    EXPECT_TRUE(reachable(target)) << name << " on " << shape(screen);
  }
  // The bike on its stand (about 3.4 by 2.4 m around its place) is not under either card, and its name
  // is not on the wall clock.
  const Vec3 place = at("renderplace").position();
  const Rect bike = worldOnCanvas({place.x + 0.1f, place.y - 0.4f}, {3.0f, 2.2f});
  for (const char* card : {"bikecardrim", "partscardrim"})
    EXPECT_FALSE(overlap(bike, canvasRect(card))) << card << " on " << shape(screen);
  const Vec3 clock = at("wallclock").position();
  auto& name = *at("bikename").getComponent<ui::Text>();
  name.text = "Blue Thunder";
  const Rect nameBox = canvasRect("bikename");
  const float textWidth = 12 * name.fontSize * 0.62f;
  const Rect text{nameBox.x + (nameBox.w - textWidth) / 2, nameBox.y, textWidth, nameBox.h};
  EXPECT_FALSE(overlap(text, worldOnCanvas({clock.x, clock.y}, {1.0f, 1.0f}))) << shape(screen);
}

// All fifteen boards can be chosen from the leaderboard list, which stays on the screen.
TEST_P(ScreenShapes, EveryLeaderboardCanBeChosen) {
  game.profile().setInt(keys::tutotehty, 1);
  ASSERT_TRUE(game.loadScene("0"));
  game.frames(5);
  tap("rankingbutton");
  auto& list = *at("Dropdownranking").getComponent<ui::Dropdown>();
  ASSERT_EQ(list.options().size(), 15u);
  for (int i = 0; i < 15; ++i) {
    tap("Dropdownranking");
    ASSERT_TRUE(list.isOpen()) << shape(screen);
    list.scrollToItem(i);
    GameObject* item = list.item(i);
    ASSERT_NE(item, nullptr);
    const Rect r = item->getComponent<ui::UiElement>()->canvasRect();
    const Rect all = visible();
    EXPECT_TRUE(r.y >= all.y && r.y + r.h <= all.y + all.h) << "board " << i << " on " << shape(screen);
    EXPECT_TRUE(game.uiInput().clickElement(*item)) << "board " << i << " on " << shape(screen);
    game.frames(2);
    EXPECT_EQ(list.value(), i) << shape(screen);
  }
}

// The house advert's card, its close button included, is on the screen.
TEST_P(ScreenShapes, TheAdvertCanBeClosed) {
  game.profile().setInt(keys::tutotehty, 1);
  ASSERT_TRUE(game.loadScene("0"));
  game.frames(200);  // the advert loads
  tap("shopbutton");
  tap("advertbutton");
  game.frames(10);
  EXPECT_TRUE(reachable("houseadvert-close")) << shape(screen);
}

TEST_P(ScreenShapes, RideKeepsTheBikeInViewClearOfThePedals) {
  game.profile().setInt(keys::tutotehty, 1);
  game.profile().setInt(keys::maa, 3);
  ASSERT_TRUE(game.loadScene("1"));
  game.frames(120);
  for (const char* name : {"Accelerator", "FlipLeft", "pausebutton", "zoombutton"})
    EXPECT_TRUE(reachable(name)) << name << " on " << shape(screen);
  const Vec3 p = at("mopo").position();
  const Rect bike = worldOnCanvas({p.x, p.y}, {2.2f, 1.8f});
  const Rect all = visible();
  EXPECT_GE(bike.x, all.x) << shape(screen);
  EXPECT_LE(bike.x + bike.w, all.x + all.w) << shape(screen);
  EXPECT_GE(bike.y, all.y) << shape(screen);
  EXPECT_LE(bike.y + bike.h, all.y + all.h) << shape(screen);
  for (const char* pedal : {"Accelerator", "FlipLeft"})
    EXPECT_FALSE(overlap(bike, canvasRect(pedal))) << pedal << " on " << shape(screen);
  // Eight metres of the road ahead are in view.
  const Rect ahead = worldOnCanvas({p.x + 4.f, p.y}, {8.f, 0.5f});
  EXPECT_LE(ahead.x + ahead.w, all.x + all.w) << shape(screen);
}

// The result panel's board stands on the screen, clear of the panel, the pedals and the HUD buttons,
// beside the panel or above it.
TEST_P(ScreenShapes, ResultBoardStandsClearOfThePanelPedalsAndButtons) {
  game.profile().setInt(keys::tutotehty, 1);
  game.profile().setInt(keys::maa, 998);
  ASSERT_TRUE(game.loadScene("1"));
  game.frames(60);
  at("voittopanel").setLocalPosition({0, 0, 0});
  game.frames(2);
  const Rect board = canvasRect("tuloscard");
  const Rect all = visible();
  EXPECT_GE(board.x, all.x) << shape(screen);
  EXPECT_LE(board.x + board.w, all.x + all.w) << shape(screen);
  EXPECT_GE(board.y, all.y) << shape(screen);
  EXPECT_LE(board.y + board.h, all.y + all.h) << shape(screen);
  for (const char* name : {"voittobackimage", "Accelerator", "FlipLeft", "pausebutton", "zoombutton"})
    EXPECT_FALSE(overlap(board, canvasRect(name))) << name << " on " << shape(screen);
}

// The board's card shows only while the board has something to say: an ordinary track's run end
// leaves it empty, and an empty dark card beside the panel looked broken.
TEST(ResultBoardCard, ShowsOnlyWithTextOnTheBoard) {
  GameRuntime game;
  game.profile().setInt(keys::tutotehty, 1);
  game.profile().setInt(keys::maa, 3);
  ASSERT_TRUE(game.loadScene("1"));
  game.frames(30);
  Scene& scene = *game.engine().scene();
  const ui::Image& card = *scene.find(Name("tuloscard"))->getComponent<ui::Image>();
  ui::Text& rows = *scene.find(Name("tulos"))->getComponent<ui::Text>();
  ui::Text& place = *scene.find(Name("tulosplace"))->getComponent<ui::Text>();
  EXPECT_FALSE(card.enabled);
  for (ui::Text* said : {&rows, &place}) {
    said->text = "Loading..";
    game.frames(1);
    EXPECT_TRUE(card.enabled);
    said->text.clear();
    game.frames(1);
    EXPECT_FALSE(card.enabled);
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, ScreenShapes, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<Screen>& info) { return shape(info.param); });

}  // namespace
}  // namespace mopo
