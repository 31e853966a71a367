/*
 * Checks FadeCamera in two ways: by the opacity it reaches after a given stretch of game time, and
 * by the colour of a pixel captured from the rendered scene. A fade runs linearly from the opacity
 * at the moment of the call to 0 or 1 and then clears isFading. The renderer uses that opacity as
 * the weight of the scene against the fade colour, so 1 shows the scene alone and 0 the fade
 * colour alone.
 */
#include "game/tracks/FadeCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/render/Camera.h"
#include "engine/render/OffscreenRenderer.h"
#include "tests/scenes/game/tracks/TrackScene.h"

namespace mopo {
namespace {

constexpr float kFrame = 0.05f;

class FadeCameraTest : public ::testing::Test {
 protected:
  FadeCameraTest() {
    GameObject& cam = world.object("Main Camera", {0, 0, -10});
    camera = &cam.addComponent<Camera>();
    // With no sprites in the scene this background is what the centre pixel shows, so the expected
    // colours can be worked out from it.
    camera->backgroundColor = Color::rgb(0xC86432);  // (200, 100, 50)
    fade = &cam.addComponent<FadeCamera>();
    world.frames(1, kFrame);
  }
  // Runs frames until `seconds` of game time have passed since now.
  void run(float seconds) { world.frames(static_cast<int>(std::lround(seconds / kFrame)), kFrame); }
  Rgba8 centrePixel() {
    OffscreenRenderer off(64, 36, RendererConfig{&world.runtime.pictures()});
    Image image = off.capture(world.scene());
    return image.pixel(32, 18);
  }

  test::TrackScene world;
  Camera* camera = nullptr;
  FadeCamera* fade = nullptr;
};

TEST_F(FadeCameraTest, FadeInRisesLinearlyOnGameTimeAndStopsAtOne) {
  fade->opacity = 0.f;
  fade->FadeIn(1.f);
  for (auto [elapsed, expected] : {std::pair{0.25f, 0.25f}, std::pair{0.5f, 0.5f}, std::pair{0.75f, 0.75f}}) {
    run(0.25f);
    EXPECT_NEAR(fade->opacity, expected, 1e-3) << "after " << elapsed << " s";
    EXPECT_TRUE(fade->isFading);
  }
  run(0.25f);
  // Compared exactly: the end of a fade has to land on 1 itself, not on a rounded sum of frame
  // steps.
  EXPECT_EQ(fade->opacity, 1.f);
  EXPECT_FALSE(fade->isFading);
  run(1.f);
  EXPECT_EQ(fade->opacity, 1.f);
}

TEST_F(FadeCameraTest, FadeOutHalfwayThroughAFadeInStartsFromTheCurrentOpacity) {
  fade->opacity = 0.f;
  fade->FadeIn(1.f);
  run(0.5f);
  world.scene().find("Main Camera")->send("FadeOut", 1.f);
  EXPECT_NEAR(fade->startOpacity, 0.5f, 1e-3);
  EXPECT_EQ(fade->endOpacity, 0);
  run(0.5f);
  // The fade covers the remaining 0.5 in the full second asked for, so half a second takes it from
  // 0.5 to 0.25.
  EXPECT_NEAR(fade->opacity, 0.25f, 1e-3);
  run(0.5f);
  EXPECT_EQ(fade->opacity, 0.f);
  EXPECT_FALSE(fade->isFading);
}

TEST_F(FadeCameraTest, FrozenGameTimeFreezesTheFade) {
  fade->FadeOut(1.f);
  run(0.25f);
  world.engine().time().timeScale = 0.f;
  // 40 frames still run, but with a time scale of 0 they add no game time, so the fade stays at
  // 0.75 and resumes from there.
  run(2.f);
  EXPECT_NEAR(fade->opacity, 0.75f, 1e-3);
  EXPECT_TRUE(fade->isFading);
  world.engine().time().timeScale = 1.f;
  run(0.25f);
  EXPECT_NEAR(fade->opacity, 0.5f, 1e-3);
}

TEST_F(FadeCameraTest, ZeroDurationLeavesTheOpacityAlone) {
  fade->FadeOut(0.f);
  run(0.5f);
  // A duration of 0 does not jump to the end value; the opacity stays at 1.
  EXPECT_EQ(fade->opacity, 1.f);
}

TEST_F(FadeCameraTest, CapturedFrameBlendsTheSceneWithTheFadeColour) {
  struct Case {
    float opacity;
    Color color;
    Rgba8 expected;
  };
  // Each channel is scene * opacity + colour * (1 - opacity). White at 0.25 gives red 200 * 0.25 +
  // 255 * 0.75 = 241.25; the tolerance of 2 takes up the rounding.
  const Case cases[] = {
      {1.f, {0, 0, 0, 1}, {200, 100, 50, 255}},
      {0.5f, {0, 0, 0, 1}, {100, 50, 25, 255}},
      {0.25f, {1, 1, 1, 1}, {241, 216, 204, 255}},
      {0.f, {0, 0, 0, 1}, {0, 0, 0, 255}},
      {0.f, {0, 0, 1, 1}, {0, 0, 255, 255}},
  };
  for (const Case& c : cases) {
    fade->color = c.color;
    fade->opacity = c.opacity;
    Rgba8 p = centrePixel();
    EXPECT_NEAR(p.r, c.expected.r, 2) << "opacity " << c.opacity;
    EXPECT_NEAR(p.g, c.expected.g, 2) << "opacity " << c.opacity;
    EXPECT_NEAR(p.b, c.expected.b, 2) << "opacity " << c.opacity;
  }
}

TEST_F(FadeCameraTest, SceneIsUntouchedAgainOnceAFadeInEnds) {
  fade->FadeOut(1.f);
  run(1.f);
  EXPECT_EQ(centrePixel(), (Rgba8{0, 0, 0, 255}));
  // Coarse frames: the last frame before the end of the fade-in is well short of 1.
  fade->FadeIn(0.5f);
  // 0.4 s of a 0.5 s fade gives an opacity of 0.8 and red 200 * 0.8 = 160. The third frame passes
  // the end at 0.6 s and must stop at exactly 1.
  world.frames(2, 0.2f);
  EXPECT_NEAR(centrePixel().r, 160, 2);
  world.frames(1, 0.2f);
  ASSERT_EQ(fade->opacity, 1.f);
  EXPECT_FALSE(fade->isFading);
  EXPECT_EQ(centrePixel(), (Rgba8{200, 100, 50, 255}));
}

}  // namespace
}  // namespace mopo
