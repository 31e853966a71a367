// ScreenSize, FPSDisplay and IgnoreUiRaycastWhenInactive in a running scene.
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Overlay.h"
#include "engine/ui/Widgets.h"
#include "game/garage/FPSDisplay.h"
#include "game/garage/IgnoreUiRaycastWhenInactive.h"
#include "game/garage/ScreenSize.h"
#include "scenes/GameRuntime.h"

namespace mopo {
namespace {

// Runs the garage's screen helpers inside a live GameRuntime: world size from the camera, the
// smoothed frame-time display and the tap filter for inactive UI elements. The fixture loads an
// empty scene, each fixture test adds its own objects, and frames() then starts the components and
// lets them update. The FPSDisplayText tests need no scene and check only the number formatting.
// Screen is reached through the engine's services, so a test that provides one shares it with the
// whole runtime until it is replaced.
class ScreenUtilities : public ::testing::Test {
 protected:
  // EXPECT is used because gtest's ASSERT macros return from the function, which a constructor
  // does not allow.
  ScreenUtilities() {
    runtime.engine().registerScene(63, "screen-utilities-test", [](Scene&) {});
    EXPECT_TRUE(runtime.engine().loadSceneNow(63));
  }
  // The destructor body runs before the runtime member is destroyed, so the scene is unloaded
  // while its engine still exists.
  ~ScreenUtilities() override { runtime.engine().unloadScene(); }
  Scene& scene() { return *runtime.engine().scene(); }

  GameRuntime runtime;
};

// Twice the top-right corner's coordinates, so off-centre cameras add their offset twice.
TEST_F(ScreenUtilities, ScreenSizeIsTwiceTheTopRightCorner) {
  struct Case {
    Screen screen;
    Vec2 camera;
    float orthographicSize;
    float width, height;
  };
  GameObject& cam = scene().createObject("Main Camera");
  auto& camera = cam.addComponent<Camera>();
  auto& size = scene().createObject("layout").addComponent<ScreenSize>();
  // Half the height is orthographicSize, and half the width is that times the aspect ratio. In the
  // third case 9 * 1280 / 720 = 16, so the corner is at (3 + 16, -2 + 9) = (19, 7) and doubling
  // gives 38 by 14.
  for (Case c : {Case{{1280, 720}, {0, 0}, 5.625f, 20.f, 11.25f}, Case{{1000, 1000}, {0, 0}, 10.f, 20.f, 20.f},
                 Case{{1280, 720}, {3, -2}, 9.f, 38.f, 14.f}, Case{{720, 1280}, {0, 0}, 8.f, 9.f, 16.f}}) {
    runtime.engine().services().provide<Screen>(&c.screen);
    cam.setPosition({c.camera.x, c.camera.y, -10});
    camera.orthographicSize = c.orthographicSize;
    EXPECT_NEAR(ScreenSize::GetScreenToWorldWidth(scene()), c.width, 1e-4f);
    EXPECT_NEAR(ScreenSize::GetScreenToWorldHeight(scene()), c.height, 1e-4f);
    // The width can also be read by name through the type's field table, as a float, and must
    // agree with the static call.
    const Field* w = size.type().findField("GetScreenToWorldWidth");
    ASSERT_NE(w, nullptr);
    EXPECT_NEAR(std::get<float>(w->get(size)), c.width, 1e-4f);
  }
  // The provided Screen lived inside the loop variable, so the pointer is withdrawn once the loop
  // is over.
  runtime.engine().services().provide<Screen>(nullptr);
}

TEST_F(ScreenUtilities, ScreenSizeWithoutACameraIsZero) {
  EXPECT_EQ(ScreenSize::GetScreenToWorldWidth(scene()), 0.f);
}

// Starting from 0, the first frame gives 0.02 * 0.1 = 0.002, and the second adds (0.02 - 0.002) *
// 0.1 = 0.0018.
TEST_F(ScreenUtilities, FrameTimeIsSmoothedByATenthOfTheDifferenceEachFrame) {
  auto& fps = scene().createObject("fps").addComponent<FPSDisplay>();
  runtime.frames(1, 0.02f);
  EXPECT_FLOAT_EQ(fps.deltaTime, 0.002f);
  runtime.frames(1, 0.02f);
  EXPECT_FLOAT_EQ(fps.deltaTime, 0.0038f);
  // Real frame time: a frozen game still counts its frames.
  runtime.engine().time().timeScale = 0;
  // Each frame leaves nine tenths of the gap, so after 200 frames the remaining 0.0162 has shrunk
  // far below the 1e-6 tolerance.
  runtime.frames(200, 0.02f);
  EXPECT_NEAR(fps.deltaTime, 0.02f, 1e-6f);
  auto* overlay = fps.gameObject().getComponent<ui::Overlay>();
  ASSERT_NE(overlay, nullptr);
  // After 202 frames there is still one line, so the text must not pile up from frame to frame.
  EXPECT_EQ(overlay->lineCount(), 1u);
}

TEST(FPSDisplayText, FormatsMillisecondsWithOneDecimalAndFramesPerSecondWhole) {
  struct Case {
    float deltaTime;
    const char* text;
  };
  // Both numbers round halves up: 0.016 s is 62.5 fps and reads 63, 2 s is 0.5 fps and reads 1,
  // and 0.25 ms reads 0.3.
  for (Case c : {Case{1.f / 60.f, "16.7 ms (60 fps)"}, Case{0.02f, "20.0 ms (50 fps)"}, Case{0.1f, "100.0 ms (10 fps)"},
                 Case{0.00025f, "0.3 ms (4000 fps)"}, Case{0.016f, "16.0 ms (63 fps)"}, Case{2.f, "2000.0 ms (1 fps)"},
                 Case{0.4f, "400.0 ms (3 fps)"}}) {
    EXPECT_EQ(FPSDisplay::text(c.deltaTime), c.text) << c.deltaTime;
  }
}

// Halves go away from zero after rounding to 7 significant digits.
TEST(FPSDisplayText, FixedDecimalsRoundHalvesAwayFromZero) {
  struct Case {
    float value;
    int decimals;
    const char* text;
  };
  // The cut to 7 digits shows in 123456789, which becomes 123456800 even with no decimals asked
  // for. 99.96 carries into a new leading digit.
  for (Case c : {Case{16.25f, 1, "16.3"}, Case{0.15f, 1, "0.2"}, Case{2.5f, 0, "3"}, Case{59.5f, 0, "60"},
                 Case{99.96f, 1, "100.0"}, Case{0.04f, 1, "0.0"}, Case{0.f, 1, "0.0"}, Case{1234567.8f, 0, "1234568"},
                 Case{123456789.f, 0, "123456800"}, Case{-1.25f, 1, "-1.3"}, Case{0.001f, 0, "0"}}) {
    EXPECT_EQ(formatFixed(c.value, c.decimals), c.text) << c.value;
  }
}

// A tap passes over an inactive element to whatever lies under it, and the filter itself says no.
TEST_F(ScreenUtilities, InactiveElementNeverReceivesATap) {
  GameObject& canvas = ui::makeCanvas(scene());
  GameObject& below = ui::makeButton(canvas, "below", "Below", {400, 200});
  GameObject& above = ui::makeButton(canvas, "above", "Above", {400, 200});
  above.addComponent<IgnoreUiRaycastWhenInactive>();
  int belowClicks = 0, aboveClicks = 0;
  below.getComponent<ui::Button>()->onClick.listen([&](const Arg&) { ++belowClicks; });
  above.getComponent<ui::Button>()->onClick.listen([&](const Arg&) { ++aboveClicks; });
  // The filter is installed when the component starts, so a frame has to run before hitFilter can
  // be checked.
  runtime.frames(1);
  auto* element = above.getComponent<ui::UiElement>();
  ASSERT_TRUE(element->hitFilter);

  EXPECT_TRUE(element->passesFilter({}));
  EXPECT_EQ(runtime.uiInput().elementAt({0, 0}), element);
  // Switching off the canvas leaves the button's own flag on, so the second round proves that an
  // inactive parent blocks the tap too. Each round reactivates its object, or the next would not
  // test one cause alone.
  for (GameObject* inactive : {&above, &canvas}) {
    inactive->setActive(false);
    EXPECT_FALSE(element->passesFilter({})) << inactive->name();
    EXPECT_FALSE(runtime.uiInput().clickElement(above));
    inactive->setActive(true);
  }
  above.setActive(false);
  runtime.uiInput().pointerDown(0, {640, 360});
  runtime.uiInput().pointerUp(0, {640, 360});
  runtime.frames(1);
  // Zero here also covers the refused clickElement calls in the loop above, since the counter is
  // never reset.
  EXPECT_EQ(aboveClicks, 0);
  EXPECT_EQ(belowClicks, 1);
}

// Elements added after the filter component still get the filter once it starts.
TEST_F(ScreenUtilities, FilterCoversElementsAddedLater) {
  GameObject& canvas = ui::makeCanvas(scene());
  GameObject& o = scene().createObject("late", &canvas);
  o.addComponent<IgnoreUiRaycastWhenInactive>();
  // The button is added after the filter on purpose: at that moment the filter's object has no
  // element to cover yet.
  auto& button = o.addComponent<ui::Button>();
  runtime.frames(1);
  ASSERT_TRUE(button.hitFilter);
  o.setActive(false);
  EXPECT_FALSE(button.passesFilter({}));
}

}  // namespace
}  // namespace mopo
