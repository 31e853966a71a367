/*
 * Puts a CameraMove on a camera in an otherwise empty scene and checks how it follows a bike,
 * frames it and passes on a chat line. Following happens per physics step: the aim is the bike's
 * position plus an offset, and the camera covers a fixed share of the remaining distance. The
 * start call turns the offset ahead of the bike and begins a fade-in when a FadeCamera sits on the
 * same object. Zoom, offset measuring and chat are called directly or sent as messages.
 */
#include "game/tracks/CameraMove.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/render/Camera.h"
#include "engine/ui/InputField.h"
#include "game/online/verkkotiedot.h"
#include "game/tracks/FadeCamera.h"
#include "tests/scenes/game/tracks/TrackScene.h"

namespace mopo {
namespace {

class CameraMoveTest : public ::testing::Test {
 protected:
  CameraMoveTest() {
    GameObject& cam = world.object("Main Camera", {0, 0, -10});
    camera = &cam.addComponent<Camera>();
    // Neither of the two zoom sizes, 6 and 12, so a zoom change caused by mere following would be
    // noticed.
    camera->orthographicSize = 9;
    move = &cam.addComponent<CameraMove>();
  }
  GameObject& cameraObject() { return camera->gameObject(); }

  test::TrackScene world;
  Camera* camera = nullptr;
  CameraMove* move = nullptr;
};

TEST_F(CameraMoveTest, StaysStillUntilThereIsABikeToFollow) {
  world.steps(20);
  EXPECT_EQ(cameraObject().position(), (Vec3{0, 0, -10}));
}

TEST_F(CameraMoveTest, GlidesThreePercentOfTheRemainingDistancePerStep) {
  GameObject& bike = world.object("mopo", {48, 29, 0});
  move->player = &bike;
  move->dynamicSpeed = 0.5f;
  // Aim: (48 + 2, 29 + 1 + 0.5) = (50, 30.5); the camera keeps its depth.
  const Vec3 aim{50.f, 30.5f, -10.f};
  std::int64_t before = world.engine().time().stepCount;
  for (int n : {1, 9, 40}) {
    world.steps(n);
    // What remains of the distance after n steps is 0.97^n. From 0 towards x = 50 that gives 1.5
    // after 1 step, about 13.1 after 10 and about 39.1 after 50; the loop's counts add up.
    double k = std::pow(0.97, static_cast<double>(world.engine().time().stepCount - before));
    Vec3 p = cameraObject().position();
    EXPECT_NEAR(p.x, aim.x * (1 - k), 1e-3) << "after " << n;
    EXPECT_NEAR(p.y, aim.y * (1 - k), 1e-3);
    EXPECT_FLOAT_EQ(p.z, -10.f);
  }
  EXPECT_EQ(cameraObject().rotationZ(), 0.f);
  EXPECT_EQ(camera->orthographicSize, 9.f);
}

TEST_F(CameraMoveTest, FollowRateScalesWithDampingAndNeverOvershoots) {
  GameObject& bike = world.object("mopo", {98, -1, 0});  // aim (100, 0)
  move->player = &bike;
  // With 100 to go, damping 3 covers 6 in one step and 0 covers nothing. 500 would ask for ten
  // times the distance and has to stop at the aim.
  for (auto [damping, expectedX] : {std::pair{3.f, 6.f}, std::pair{0.f, 0.f}, std::pair{500.f, 100.f}}) {
    // Back to the origin, so that every damping is measured over the same 100 units.
    cameraObject().setPosition({0, 0, -10});
    move->damping = damping;
    world.steps(1);
    EXPECT_NEAR(cameraObject().position().x, expectedX, 1e-3) << "damping " << damping;
  }
}

TEST_F(CameraMoveTest, StartMakesTheAimAheadOfTheBike) {
  struct Case {
    Vec2 given, started;
  };
  // Only x loses its sign, which puts the aim ahead of the bike; y may stay negative.
  for (Case c : {Case{{-2, 1}, {2, 1}}, Case{{3, -1}, {3, -1}}, Case{{-4, -2}, {4, -2}}}) {
    // A new component for each case, since the start call runs once per component.
    auto& m = world.object("another camera").addComponent<CameraMove>();
    m.offset = c.given;
    world.frames(1);
    EXPECT_EQ(m.offset, c.started) << "given " << c.given.x << "," << c.given.y;
  }
}

TEST_F(CameraMoveTest, StartFadesTheSceneInOverOneSecond) {
  GameObject& cam = world.object("faded camera");
  auto& fade = cam.addComponent<FadeCamera>();
  fade.opacity = 0.f;
  cam.addComponent<CameraMove>();
  world.frames(1, 0.25f);
  EXPECT_EQ(fade.duration, 1.f);
  EXPECT_EQ(fade.endOpacity, 1);
  EXPECT_EQ(fade.startOpacity, 0.f);
  // Five more frames of 0.25 s make 1.25 s, past the end of the one-second fade.
  world.frames(5, 0.25f);
  EXPECT_EQ(fade.opacity, 1.f);
  EXPECT_FALSE(fade.isFading);
}

TEST_F(CameraMoveTest, ZoomToggleAlternatesBetweenCloseAndWide) {
  struct Case {
    int startRatio;
    float first, second;
  };
  // The size depends on the ratiois held before the call: 0 gives 6 and 1 gives 12, and the flag
  // flips each time. Two calls therefore return to the starting flag, the second one sent as a
  // message.
  for (Case c : {Case{0, 6.f, 12.f}, Case{1, 12.f, 6.f}}) {
    move->ratiois = c.startRatio;
    move->changeratioo();
    EXPECT_EQ(camera->orthographicSize, c.first) << "from " << c.startRatio;
    EXPECT_EQ(move->ratiois, 1 - c.startRatio);
    cameraObject().send("changeratioo");
    EXPECT_EQ(camera->orthographicSize, c.second);
    EXPECT_EQ(move->ratiois, c.startRatio);
  }
}

TEST_F(CameraMoveTest, CalculateOffsetTakesTheDistanceToTheBike) {
  move->CalculateOffset();  // no bike: nothing to measure
  EXPECT_EQ(move->offset, (Vec2{2, 1}));
  GameObject& bike = world.object("mopo", {-3, 4, 0});
  move->player = &bike;
  cameraObject().setPosition({2, 1.5f, -10});
  move->CalculateOffset();
  // Both parts are absolute distances: |-3 - 2| = 5 and |4 - 1.5| = 2.5.
  EXPECT_EQ(move->offset, (Vec2{5, 2.5f}));
}

TEST_F(CameraMoveTest, ChatLineGoesToTheFollowedBike) {
  GameObject& bike = world.object("mopo");
  auto& stream = bike.addComponent<verkkotiedot>();
  auto& field = world.object("InputField").addComponent<ui::InputField>();
  field.setTextWithoutNotify("moi kaikki");
  move->lahettaaviestii();  // no bike yet
  EXPECT_EQ(stream.mymessage, "");
  move->player = &bike;
  cameraObject().send("lahettaaviestii");
  EXPECT_EQ(stream.mymessage, "moi kaikki");
}

}  // namespace
}  // namespace mopo
