/*
 * Checks a buffer that turns a stream of timed poses into the pose to show at a given moment.
 * Samples go in through push with their own time stamps, and at answers for the moment that lies
 * the buffer's delay before the time asked. The tests cover blending, carrying on past the newest
 * sample, dropping old samples and turning angles.
 */
#include "engine/net/rooms/PoseBuffer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace mopo::net::rooms {
namespace {

// Samples 0.05 s apart (a 20 Hz stream) moving right at 10 m/s; shown 0.1 s behind.
PoseBuffer riding() {
  PoseBuffer b(0.1, 0.25);
  for (int i = 0; i <= 4; ++i) {
    const float t = 0.05f * static_cast<float>(i);
    b.push({t, 10 * t, 1, 10.f * static_cast<float>(i), 10, 0, 200});
  }
  return b;  // the last sample: t 0.2, x 2, angle 40
}

TEST(PoseBuffer, ShowsThePastBetweenSamplesAndCarriesOnWhenLate) {
  // With a delay of 0.1, now 0.4 shows moment 0.3, which is 0.1 past the last sample: x is 2 + 10
  // * 0.1 = 3 and angle 40 + 200 * 0.1 = 60. At now 2.0 the cap of 0.25 holds, giving 4.5 and 90.
  const PoseBuffer b = riding();
  const struct {
    const char* what;
    double now;
    float x, angle;
  } cases[] = {
      {"before the first sample", 0.05, 0.f, 0.f},
      {"on a sample", 0.2, 1.f, 20.f},
      {"halfway between two", 0.225, 1.25f, 25.f},
      {"on the last sample", 0.3, 2.f, 40.f},
      {"late: carried on with its velocity", 0.4, 3.f, 60.f},
      {"very late: carried on no further than the cap", 2.0, 4.5f, 90.f},
  };
  for (const auto& c : cases) {
    const auto pose = b.at(c.now);
    ASSERT_TRUE(pose) << c.what;
    EXPECT_NEAR(pose->x, c.x, 1e-4) << c.what;
    EXPECT_NEAR(pose->angle, c.angle, 1e-3) << c.what;
    EXPECT_FLOAT_EQ(pose->y, 1.f) << c.what;
  }
}

TEST(PoseBuffer, KeepsOnlyNewerSamplesUpToItsCapacity) {
  PoseBuffer b(0.1, 0.25, 4);
  EXPECT_FALSE(b.at(1.0));
  b.push({1.0, 5, 0, 0});
  b.push({0.9, 99, 0, 0});  // arrived late: older than the newest
  b.push({1.0, 99, 0, 0});  // same moment again
  EXPECT_EQ(b.size(), 1u);
  EXPECT_FLOAT_EQ(b.at(1.1)->x, 5.f);
  // Stamps 2 to 7 follow stamp 1, so a capacity of 4 leaves 4 to 7, whose oldest has x 3.
  for (int i = 1; i <= 6; ++i) b.push({1.0 + i, static_cast<float>(i), 0, 0});
  EXPECT_EQ(b.size(), 4u);
  EXPECT_FLOAT_EQ(b.at(0.0)->x, 3.f) << "the oldest kept sample";
}

TEST(PoseBuffer, AnglesBlendTheShortWayRound) {
  const struct {
    float a, b, t, expected;
  } cases[] = {
      {350, 10, 0.5f, 0},  {10, 350, 0.5f, 0},   {0, 170, 0.5f, 85},
      {0, 190, 0.5f, 275}, {-30, 30, 0.5f, 0}, {720, 10, 1.f, 10},
  };
  // Folding into one turn accepts 0 and 360 alike.
  for (const auto& c : cases)
    EXPECT_NEAR(std::fmod(blendAngle(c.a, c.b, c.t) + 360.f, 360.f), c.expected, 1e-3) << c.a << " to " << c.b;
}

}  // namespace
}  // namespace mopo::net::rooms
