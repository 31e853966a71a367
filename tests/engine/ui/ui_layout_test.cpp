// Laying the UI out to the screen: the canvas box, anchors to edges and corners, shrinking to fit.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/render/Screen.h"
#include "engine/ui/Anchor.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiInput.h"
#include "engine/ui/Widgets.h"

namespace mopo::ui {
namespace {

class LayoutTest : public ::testing::Test {
 protected:
  LayoutTest() {
    engine.registerScene(0, "ui", [](Scene&) {});
    engine.loadSceneNow(0);
    canvas = &makeCanvas(*engine.scene());
    engine.services().provide<Screen>(&screen);
  }
  ~LayoutTest() override { engine.services().provide<Screen>(nullptr); }
  GameObject& button(GameObject& parent, Vec2 size, Vec3 at) {
    GameObject& o = engine.scene()->createObject("button", &parent);
    o.setLocalPosition(at);
    o.addComponent<Button>().size = size;
    return o;
  }
  Vec2 box() const { return canvas->getComponent<Canvas>()->box(); }

  Screen screen;
  Engine engine;
  UiInput input{engine};
  GameObject* canvas = nullptr;
};

TEST_F(LayoutTest, CanvasBoxKeepsTheShorterSideAt720) {
  struct Case {
    Screen screen;
    Vec2 box;
  };
  for (Case c : {Case{{1280, 720}, {1280, 720}}, Case{{640, 360}, {1280, 720}}, Case{{2340, 1080}, {1560, 720}},
                 Case{{720, 1280}, {720, 1280}}, Case{{1080, 2520}, {720, 1680}}}) {
    screen = c.screen;
    EXPECT_NEAR(box().x, c.box.x, 1e-2) << screen.width << "x" << screen.height;
    EXPECT_NEAR(box().y, c.box.y, 1e-2) << screen.width << "x" << screen.height;
  }
}

// A corner button stays in its corner and takes taps there at every shape, also inside a panel root;
// the panel hidden at (9990, 9990) takes it off the screen.
TEST_F(LayoutTest, AnchoredElementsFollowTheScreenEdges) {
  GameObject& panel = engine.scene()->createObject("panel", canvas);
  GameObject& pause = button(panel, {92, 92}, {-60, -50, 0});
  anchorTo(pause, {0.5f, 0.5f});
  GameObject& pedal = button(*canvas, {200, 200}, {120, 120, 0});
  anchorTo(pedal, {-0.5f, -0.5f});
  for (Screen s : {Screen{1280, 720}, Screen{2340, 1080}, Screen{720, 1280}, Screen{640, 360}, Screen{1080, 2520}}) {
    screen = s;
    const Vec2 half = box() * 0.5f;
    const Vec2 corner = pause.getComponent<Button>()->canvasCentre();
    EXPECT_NEAR(corner.x, half.x - 60, 1e-3) << s.width << "x" << s.height;
    EXPECT_NEAR(corner.y, half.y - 50, 1e-3) << s.width << "x" << s.height;
    const Vec2 low = pedal.getComponent<Button>()->canvasCentre();
    EXPECT_NEAR(low.x, -half.x + 120, 1e-3);
    EXPECT_NEAR(low.y, -half.y + 120, 1e-3);
    EXPECT_TRUE(input.visibleCanvas().contains(corner)) << s.width << "x" << s.height;
    EXPECT_EQ(input.elementAt(corner), pause.getComponent<Button>());
    EXPECT_TRUE(input.clickElement(pause));
  }
  panel.setLocalPosition({9990, 9990, 0});
  EXPECT_FALSE(input.clickElement(pause));
}

TEST_F(LayoutTest, FittedPanelsShrinkOnSmallerBoxesButNeverGrow) {
  GameObject& card = button(*canvas, {1180, 640}, {});
  fitToScreen(card, {1200, 680});
  GameObject& corner = button(card, {60, 60}, {560, 290, 0});  // the card's close button
  struct Case {
    Screen screen;
    float scale;
  };
  for (Case c : {Case{{1280, 720}, 1.f}, Case{{2340, 1080}, 1.f}, Case{{720, 1280}, 0.6f}, Case{{960, 720}, 0.8f}}) {
    screen = c.screen;
    const Rect r = card.getComponent<Button>()->canvasRect();
    EXPECT_NEAR(r.w, 1180 * c.scale, 1e-2) << screen.width << "x" << screen.height;
    EXPECT_LE(r.w, box().x);
    EXPECT_LE(r.h, box().y);
    EXPECT_NEAR(corner.getComponent<Button>()->canvasCentre().x, 560 * c.scale, 1e-2);
    EXPECT_TRUE(input.clickElement(corner)) << screen.width << "x" << screen.height;
  }
}

TEST_F(LayoutTest, TallScreensUseTheTallPlacement) {
  GameObject& bar = button(*canvas, {470, 46}, {0, -40, 0});
  Anchor& a = anchorTo(bar, {0, 0.5f});
  a.tallPlacement = true;
  a.tallPoint = {0, 0.5f};
  a.tallShift = {0, -90};  // a row lower, under the corner buttons
  screen = {1280, 720};
  EXPECT_NEAR(bar.getComponent<Button>()->canvasCentre().y, 360 - 40, 1e-3);
  screen = {720, 1280};
  EXPECT_NEAR(bar.getComponent<Button>()->canvasCentre().y, 640 - 130, 1e-3);
  screen = {720, 720};  // square is not tall
  EXPECT_NEAR(bar.getComponent<Button>()->canvasCentre().y, 360 - 40, 1e-3);
  // A placement for anything narrower than 3:2, given as where the object stands.
  placeWhenTall(bar, {-0.5f, 0.5f}, {300, -130}, 1.5f);
  screen = {1000, 720};
  EXPECT_NEAR(bar.getComponent<Button>()->canvasCentre().x, -500 + 300, 1e-3);
  EXPECT_NEAR(bar.getComponent<Button>()->canvasCentre().y, 360 - 130, 1e-3);
  screen = {1280, 720};
  EXPECT_NEAR(bar.getComponent<Button>()->canvasCentre().x, 0, 1e-3);
  // The fit of the wide placement does not follow the object into the tall one.
  a.fitSize = {2560, 720};
  EXPECT_NEAR(bar.getComponent<Button>()->canvasRect().w, 470 * 0.5f, 1e-2);
  screen = {1000, 720};
  EXPECT_NEAR(bar.getComponent<Button>()->canvasRect().w, 470, 1e-2);
}

}  // namespace
}  // namespace mopo::ui
