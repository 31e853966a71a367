#include "game/garage/Clock.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/platform/DeviceClock.h"
#include "scenes/GameRuntime.h"

namespace mopo {
namespace {

struct ClockCase {
  const char* name;
  int hour, minute, second;  // the device clock at start
  bool realTime;
  float clockSpeed;
  float frameTime;
  int frames;
  int hour2, minute2, second2;  // afterwards
};

class ClockFace : public ::testing::TestWithParam<ClockCase> {};

// The clock counts on from the device clock (or its own start values), at most one second a frame,
// rolls over minutes, hours and midnight, and turns both faces' hands alike.
TEST_P(ClockFace, CountsAndTurnsItsHands) {
  const ClockCase c = GetParam();
  SettableClock device(ClockReading{2026, 12, 22, Weekday::Tuesday, c.hour, c.minute, c.second});
  GameRuntime runtime;
  runtime.engine().services().provide<DeviceClock>(&device);
  runtime.engine().registerScene(44, "clock-test", [](Scene&) {});
  ASSERT_TRUE(runtime.engine().loadSceneNow(44));
  Scene& scene = *runtime.engine().scene();

  GameObject& face = scene.createObject("clockface");
  auto& clock = face.addComponent<Clock>();
  clock.realTime = c.realTime;
  clock.clockSpeed = c.clockSpeed;
  if (!c.realTime) {
    clock.hour = 3;
    clock.minutes = 15;
    clock.seconds = 0;
  }
  Ref<GameObject>* hands[] = {&clock.pointerSeconds,  &clock.pointerMinutes,  &clock.pointerHours,
                              &clock.pointerSeconds2, &clock.pointerMinutes2, &clock.pointerHours2};
  for (Ref<GameObject>* h : hands) {
    GameObject& hand = scene.createObject("hand", &face);
    hand.setLocalEulerAngles({0, 0, 123});
    *h = &hand;
  }

  runtime.frames(c.frames, c.frameTime);
  EXPECT_EQ(clock.hour, c.hour2);
  EXPECT_EQ(clock.minutes, c.minute2);
  EXPECT_EQ(clock.seconds, c.second2);
  const float s = static_cast<float>(c.second2) * 6.f;
  const float m = static_cast<float>(c.minute2) * 6.f;
  const float h = static_cast<float>(c.minute2) * 0.5f + static_cast<float>(c.hour2) * 30.f;
  const float want[] = {s, m, h, s, m, h};
  // Angles read back in [0, 360): twelve o'clock is 0.
  for (int i = 0; i < 6; ++i)
    EXPECT_NEAR(hands[i]->get()->localEulerAngles().z, std::fmod(want[i], 360.f), 1e-3f) << "hand " << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, ClockFace,
                         ::testing::Values(
                             // 61 frames of 1/60 s: just over a second.
                             ClockCase{"TenFiftyNineToEleven", 10, 59, 59, true, 1, 1.f / 60.f, 61, 11, 0, 0},
                             ClockCase{"Midnight", 23, 59, 59, true, 1, 1.f / 60.f, 61, 0, 0, 0},
                             ClockCase{"JustUnderASecond", 10, 59, 59, true, 1, 1.f / 60.f, 59, 10, 59, 59},
                             ClockCase{"MinuteRollsOver", 7, 20, 58, true, 1, 0.5f / 60.f, 300, 7, 21, 0},
                             // Fast clocks still gain one second a frame at most.
                             ClockCase{"FastClockOneSecondAFrame", 12, 0, 0, true, 100, 0.1f, 5, 12, 0, 5},
                             ClockCase{"SceneTime", 18, 30, 30, false, 1, 0.25f, 8, 3, 15, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mopo
