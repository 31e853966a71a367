/*
 * Checks the camera's mappings between viewport, world and screen pixels against half extents
 * worked out by hand, and which camera a scene picks as its main one. The fixture loads an empty
 * scene and tests add their own cameras to it. The mappings follow the Screen provided as a
 * service, so a test provides one before it calls them.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/FrameContents.h"
#include "engine/render/Screen.h"

namespace mopo {
namespace {

class CameraTest : public ::testing::Test {
 protected:
  CameraTest() {
    // The scene builds nothing, so the only cameras in it are those a test adds. It has to be
    // loaded before addCamera, which dereferences engine.scene().
    engine.registerScene(0, "test", [](Scene&) {});
    engine.loadSceneNow(0);
  }
  Camera& addCamera(const char* name, Vec3 position = {}, float size = 5) {
    GameObject& o = engine.scene()->createObject(name);
    o.setPosition(position);
    Camera& c = o.addComponent<Camera>();
    c.orthographicSize = size;
    return c;
  }
  Engine engine;
};

TEST_F(CameraTest, ViewportCornersFollowPositionSizeAndAspect) {
  struct Case {
    Screen screen;
    float aspect;
  };
  Camera& cam = addCamera("Main Camera", {3, -2, -10}, 4);
  for (Case c : {Case{{1280, 720}, 16.f / 9.f}, Case{{1000, 500}, 2.f}, Case{{600, 800}, 0.75f}}) {
    Screen screen = c.screen;
    engine.services().provide<Screen>(&screen);
    Vec2 centre = cam.viewportToWorld({0.5f, 0.5f});
    Vec2 corner = cam.viewportToWorld({1, 1});
    Vec2 origin = cam.viewportToWorld({0, 0});
    EXPECT_FLOAT_EQ(centre.x, 3);
    EXPECT_FLOAT_EQ(centre.y, -2);
    EXPECT_NEAR(corner.x, 3 + 4 * c.aspect, 1e-4);
    EXPECT_NEAR(corner.y, -2 + 4, 1e-4);
    EXPECT_NEAR(origin.x, 3 - 4 * c.aspect, 1e-4);
    Vec2 back = cam.worldToViewport({5, -1});
    Vec2 again = cam.viewportToWorld(back);
    EXPECT_NEAR(again.x, 5, 1e-4);
    EXPECT_NEAR(again.y, -1, 1e-4);
  }
}

// Below the camera's narrowest aspect the view keeps its width and grows taller; the screen mapping,
// the viewport corners and the pixels all follow the same view.
TEST_F(CameraTest, NarrowScreensKeepTheWidthOfTheNarrowestAspect) {
  struct Case {
    Screen screen;
    float halfWidth, halfHeight;
  };
  Camera& cam = addCamera("Main Camera", {0, 0, -10}, 5);
  // With a size of 5 the half width cannot fall below 5 * 1.25 = 6.25. At 720x1280 the half height
  // is then 6.25 / 0.5625 = 11.11 instead of 5.
  cam.minAspect = 1.25f;
  const Case cases[] = {
      {{1280, 720}, 5 * 16.f / 9.f, 5},      // wider than the limit: as before
      {{2520, 1080}, 5 * 21.f / 9.f, 5},
      {{1000, 800}, 6.25f, 5},               // exactly the limit
      {{720, 1280}, 6.25f, 6.25f * 16.f / 9.f},
      {{1080, 2520}, 6.25f, 6.25f * 21.f / 9.f},
  };
  for (Case c : cases) {
    Screen screen = c.screen;
    engine.services().provide<Screen>(&screen);
    Vec2 corner = cam.viewportToWorld({1, 1});
    EXPECT_NEAR(corner.x, c.halfWidth, 1e-3) << screen.width << "x" << screen.height;
    EXPECT_NEAR(corner.y, c.halfHeight, 1e-3) << screen.width << "x" << screen.height;
    // World y grows upwards and pixel y downwards, so the top right corner is pixel (width, 0).
    Vec2 topRightPixel = cam.worldToScreen(corner);
    EXPECT_NEAR(topRightPixel.x, screen.width, 1e-2);
    EXPECT_NEAR(topRightPixel.y, 0, 1e-2);
  }
  // Upright screens can have a narrowest aspect of their own.
  cam.tallMinAspect = 1.f;
  // 720x1280 now uses the limit of 1: half width 5, half height 5 / 0.5625 = 8.89. 1000x800 is
  // wider than tall and keeps minAspect.
  for (Case c : {Case{{720, 1280}, 5, 5 * 16.f / 9.f}, Case{{1000, 800}, 6.25f, 5}}) {
    Screen screen = c.screen;
    engine.services().provide<Screen>(&screen);
    EXPECT_NEAR(cam.viewportToWorld({1, 1}).x, c.halfWidth, 1e-3) << screen.width << "x" << screen.height;
    EXPECT_NEAR(cam.viewportToWorld({1, 1}).y, c.halfHeight, 1e-3) << screen.width << "x" << screen.height;
  }
  // Held upright the view can be framed lower; landscape views stay on the camera's position.
  cam.tallShift = {0, -2};
  for (Screen screen : {Screen{720, 1280}, Screen{1280, 720}}) {
    engine.services().provide<Screen>(&screen);
    const float expected = screen.height > screen.width ? -2.f : 0.f;
    EXPECT_NEAR(cam.viewportToWorld({0.5f, 0.5f}).y, expected, 1e-4);
    EXPECT_NEAR(cam.screenToWorld({screen.width * 0.5f, screen.height * 0.5f}).y, expected, 1e-4);
  }
  // The Screen provided last was a loop variable and is gone, so the service must not keep
  // pointing at it.
  engine.services().provide<Screen>(nullptr);
}

TEST_F(CameraTest, ScreenPixelsHaveTheirOriginTopLeft) {
  Camera& cam = addCamera("Main Camera", {1, 1, 0}, 5);  // 72 pixels a metre at the default screen
  Vec2 topLeft = cam.screenToWorld({0, 0});
  EXPECT_NEAR(topLeft.x, 1 - 5 * 16.f / 9.f, 1e-4);
  EXPECT_NEAR(topLeft.y, 6, 1e-4);
  // One unit right of the camera and one below it, so 72 pixels are added to the centre (640, 360)
  // on both axes.
  Vec2 p = cam.worldToScreen({2, 0});
  EXPECT_NEAR(p.x, 640 + 72, 1e-3);
  EXPECT_NEAR(p.y, 360 + 72, 1e-3);
}

TEST_F(CameraTest, MainCameraIsPreferredWhileLive) {
  // Added first, so picking the first camera found would return the wrong one.
  Camera& other = addCamera("Overview");
  Camera& main = addCamera("Main Camera");
  main.isMain = true;
  EXPECT_EQ(findMainCamera(*engine.scene()), &main);
  FrameContents contents;
  contents.collect(*engine.scene());
  EXPECT_EQ(contents.camera, &main);
  main.enabled = false;
  EXPECT_EQ(findMainCamera(*engine.scene()), &other);
  // An inactive object takes its camera out as well, though the component itself is still enabled.
  other.gameObject().setActive(false);
  EXPECT_EQ(findMainCamera(*engine.scene()), nullptr);
}

}  // namespace
}  // namespace mopo
