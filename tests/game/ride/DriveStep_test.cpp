// The drive rule of one physics step on plain values, without a scene.
#include "game/ride/DriveStep.h"

#include <gtest/gtest.h>

#include <array>

namespace mopo {
namespace {

// ---- first half: cool-down, air time, drift and odometer, wheelie ----

struct RideCase {
  const char* name;
  DriveState before;
  WheelContacts contacts;
  bool crashed;
  // The odometer in here is not compared: the test works it out from the state before, so a row
  // need not give it.
  DriveState after;
  bool airEffect, wheelieRuns, wheelieEnds;
};

// Starts from a default DriveState, so a row names only the fields that matter to it and the
// others keep their defaults on both sides of the comparison.
DriveState with(auto change) {
  DriveState s;
  change(s);
  return s;
}

class RideStepTest : public ::testing::TestWithParam<RideCase> {};

TEST_P(RideStepTest, ContactsDecideTheWheelieAndTheAirTime) {
  const RideCase& c = GetParam();
  // One speed serves every row, and the rows repeat it as a literal 50: a wheelie grows by 50 *
  // 0.001 = 0.05 a step. Changing it here means changing the expected mytime in the table too.
  constexpr float kMyspeed = 50;
  DriveState s = c.before;
  const RideStepEvents e = rideStep(s, c.contacts, kMyspeed, c.crashed);
  EXPECT_EQ(e.airEffect, c.airEffect);
  EXPECT_EQ(e.wheelieRuns, c.wheelieRuns);
  EXPECT_EQ(e.wheelieEnds, c.wheelieEnds);
  // Drift and odometer are checked in every row, so they must follow the speed alone, whether the
  // bike is airborne, crashed or on both wheels. At 50 the drift is -0.015.
  EXPECT_FLOAT_EQ(e.drift, kMyspeed * -0.0003f);
  EXPECT_FLOAT_EQ(s.odometer, c.before.odometer + kMyspeed * 0.005f / 360.f);
  // This comparison is exact, so the table's 2 + 50 * 0.001f has to round to the same float as the
  // sum made in the step.
  EXPECT_EQ(s.mytime, c.after.mytime);
  EXPECT_EQ(s.eturengasoliylhaal, c.after.eturengasoliylhaal);
  EXPECT_EQ(s.mytimescore, c.after.mytimescore) << "a wheelie's end is banked by bankWheelie, after its records";
  EXPECT_EQ(s.ilmalaskuri, c.after.ilmalaskuri);
  EXPECT_EQ(s.kaviilmassa, c.after.kaviilmassa);
  EXPECT_EQ(s.tippuijuuri, c.after.tippuijuuri);
  EXPECT_EQ(s.tippuijuurilaskuri, c.after.tippuijuurilaskuri);
}

// Contacts are front, then rear. Any touch puts ilmalaskuri back to 0, as the first row shows with
// 4. In the air it counts up; from 30 the next step plays the effect, zeroes the count and sets
// kaviilmassa, and while that is set the count runs on to 31 without an effect. The cool-down
// works alike: tippuijuurilaskuri goes from 7 to 8, but from 50 the next step clears both it and
// tippuijuuri.
INSTANTIATE_TEST_SUITE_P(
    Contacts, RideStepTest,
    ::testing::Values(
        RideCase{"RearAloneGrowsTheWheelie", with([](DriveState& s) { s.mytime = 2, s.ilmalaskuri = 4; }), {0, 1}, false,
                 with([](DriveState& s) { s.mytime = 2 + 50 * 0.001f, s.eturengasoliylhaal = 1; }), false, true, false},
        RideCase{"FrontDownEndsIt", with([](DriveState& s) { s.mytime = 3, s.eturengasoliylhaal = 1; }), {1, 1}, false,
                 with([](DriveState& s) { s.mytime = 3; }), false, false, true},
        RideCase{"FrontDownOnACrashedBikeLeavesIt", with([](DriveState& s) { s.mytime = 3, s.eturengasoliylhaal = 1; }),
                 {1, 0}, true, with([](DriveState& s) { s.mytime = 3, s.eturengasoliylhaal = 1; }), false, false, false},
        RideCase{"AWheelieSurvivesAFlight", with([](DriveState& s) { s.mytime = 3, s.eturengasoliylhaal = 1, s.kaviilmassa = 1; }),
                 {0, 0}, false, with([](DriveState& s) { s.mytime = 3, s.eturengasoliylhaal = 1, s.ilmalaskuri = 1, s.kaviilmassa = 1; }),
                 false, false, false},
        RideCase{"The31stAirStepPlaysTheEffectOnce", with([](DriveState& s) { s.ilmalaskuri = 30; }), {0, 0}, false,
                 with([](DriveState& s) { s.kaviilmassa = 1; }), true, false, false},
        RideCase{"NoEffectBeforeATouch", with([](DriveState& s) { s.ilmalaskuri = 30, s.kaviilmassa = 1; }), {0, 0}, false,
                 with([](DriveState& s) { s.ilmalaskuri = 31, s.kaviilmassa = 1; }), false, false, false},
        RideCase{"CoolDownEndsAtStep51", with([](DriveState& s) { s.tippuijuuri = 1, s.tippuijuurilaskuri = 50; }), {1, 1},
                 false, DriveState{}, false, false, false},
        RideCase{"CoolDownCounts", with([](DriveState& s) { s.tippuijuuri = 1, s.tippuijuurilaskuri = 7; }), {1, 1}, false,
                 with([](DriveState& s) { s.tippuijuuri = 1, s.tippuijuurilaskuri = 8; }), false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// rideStep reports the end of a wheelie but leaves its time in mytime, as FrontDownEndsIt shows
// with 3. bankWheelie then moves it over: 4 + 0.8 = 4.8, with mytime back at 0. Calling it before
// mytime has been read would lose the length of that wheelie.
TEST(RideStep, BankingAddsTheWheelieToTheBankedSum) {
  DriveState s;
  s.mytime = 0.8f;
  s.mytimescore = 4;
  bankWheelie(s);
  EXPECT_EQ(s.mytime, 0.f);
  EXPECT_EQ(s.mytimescore, 4.8f);
}

// ---- second half: ramps, motors, pitch, torque, front mass ----

struct DriveCase {
  const char* name;
  float x;
  float k1, k2;      // ramps before
  float fuel;
  // Negative is forward. The sign matters when braking: -300 gets a slowing command, 40 gets none.
  float motorBefore;  // both wheels' motor speed as read
  // Expected after the step.
  float k1After, k2After;
  // Empty means the step must give no motor command at all, which differs from commanding a speed
  // of 0.
  std::optional<float> command;  // per wheel, from k2After
  std::optional<float> torque;
  // Empty means no new mass is asked for, as with the throttle held while its ramp is still at or
  // below 0.2.
  std::optional<float> frontMass;
};

// Throttle torque is kKeulinta times the ramp times fifteen times the rotation: 0.8 * 0.26 * 600 =
// 124.8. kLight is the front mass under lifting throttle and kHeavy the one without a pedal;
// braking gives 5 whatever these two are.
constexpr float kSpeed = 1500, kRotation = 40, kKeulinta = 0.8f, kLight = 1, kHeavy = 3;

class DriveStepTest : public ::testing::TestWithParam<DriveCase> {};

TEST_P(DriveStepTest, PedalAndRampsGiveTheMotorCommandsTorqueAndFrontMass) {
  const DriveCase& c = GetParam();
  DriveState s;
  s.kaasulaskuri = c.k1;
  s.kaasulaskuri2 = c.k2;
  const DriveBike bike{kSpeed, kRotation, c.fuel, kKeulinta, kLight, kHeavy, kNormalEnginePitch};
  // Both wheels read the same, so one expected command per row is enough for the two of them.
  const std::array<WheelReading, 2> wheels{WheelReading{c.motorBefore, 0}, WheelReading{c.motorBefore, 0}};
  std::array<WheelCommand, 2> commands{1.f, 1.f};  // stale values must not survive
  const DriveCommands out = driveStep(s, c.x, bike, wheels, commands, 1.f, 0.02f);

  EXPECT_FLOAT_EQ(s.kaasulaskuri, c.k1After);
  EXPECT_FLOAT_EQ(s.kaasulaskuri2, c.k2After);
  for (const WheelCommand& cmd : commands) {
    // Presence is asserted first, so the expected value is dereferenced only when it exists.
    ASSERT_EQ(cmd.has_value(), c.command.has_value());
    if (cmd) {
      EXPECT_FLOAT_EQ(*cmd, *c.command);
    }
  }
  ASSERT_EQ(out.torque.has_value(), c.torque.has_value());
  if (out.torque) {
    EXPECT_FLOAT_EQ(*out.torque, *c.torque);
  }
  EXPECT_EQ(out.frontMass, c.frontMass);
}

// Steps per call, traced from 0.5: throttle adds 0.01 to the first ramp and 0.02 to the second,
// braking takes 0.05 off both, and no pedal takes off 0.03 and 0.005. So the motor gets -(1500 *
// 0.52) = -780 on throttle, 0.45 * 1500 * -0.5 = -337.5 on the brake and -742.5 with no pedal. A
// ramp already past its stop stays put: -0.12 is not pulled back to -0.1, nor -0.01 to 0.
INSTANTIATE_TEST_SUITE_P(
    Pedals, DriveStepTest,
    ::testing::Values(
        // Throttle: both ramps rise, motors drive forward from the motor ramp, the front lifts once the
        // throttle ramp is past 0.2.
        DriveCase{"Throttle", 1, 0.25f, 0.5f, 100, 0, 0.26f, 0.52f, -(kSpeed * 0.52f), kKeulinta * (0.26f * (kRotation * 15)),
                  kLight},
        DriveCase{"ThrottleBeforeTheLift", 1, 0.1f, 0.5f, 100, 0, 0.11f, 0.52f, -(kSpeed * 0.52f), std::nullopt,
                  std::nullopt},
        DriveCase{"RampsStopAtTheTop", 1, 1.f, 1.f, 100, 0, 1.f, 1.f, -kSpeed, kKeulinta * (1.f * (kRotation * 15)), kLight},
        // Brake: ramps fall to just below -0.1, a forward motor is slowed, the nose goes down on a heavy front.
        DriveCase{"BrakeSlowsAForwardMotor", -1, 0.5f, 0.5f, 100, -300, 0.45f, 0.45f, 0.45f * kSpeed * -0.5f,
                  kRotation * -5, 5.f},
        DriveCase{"BrakeLeavesAStillMotor", -1, 0.f, 0.f, 100, 40, -0.05f, -0.05f, std::nullopt, kRotation * -5, 5.f},
        DriveCase{"BrakeRampsStopBelowMinus0.1", -1, -0.12f, -0.12f, 100, -300, -0.12f, -0.12f, -0.12f * kSpeed * -0.5f,
                  kRotation * -5, 5.f},
        // No pedal: the throttle ramp falls to 0, the motor ramp to 0.1; the motors follow the motor ramp.
        DriveCase{"NoPedal", 0, 0.5f, 0.5f, 100, -300, 0.47f, 0.495f, -(0.495f * kSpeed), std::nullopt, kHeavy},
        DriveCase{"NoPedalRampsSettle", 0, -0.01f, 0.1f, 100, -300, -0.01f, 0.1f, -(0.1f * kSpeed), std::nullopt, kHeavy},
        // An empty tank writes no motor; the torque and the mass still follow the pedal.
        DriveCase{"EmptyTank", 1, 0.5f, 0.5f, 0, -300, 0.51f, 0.52f, std::nullopt, kKeulinta * (0.51f * (kRotation * 15)),
                  kLight}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores in these names, so the row ending
      // in Minus0.1 becomes Minus0_1.
      std::string n = info.param.name;
      for (char& ch : n)
        if (ch == '.' || ch == '-') ch = '_';
      return n;
    });

struct PitchCase {
  const char* name;
  EnginePitchRange range;
  float x, jointSpeed, pitchBefore;
  float expected;  // after two wheels at 0.02 s
};

class EnginePitchTest : public ::testing::TestWithParam<PitchCase> {};

// The pitch moves by rate times time step for each wheel, so two wheels make two moves in one
// call. At a rate of 0.4 and 0.02 s that is 0.008 each: 1 falls to 0.984.
TEST_P(EnginePitchTest, MovesTowardTheClampedTargetOncePerWheel) {
  const PitchCase& c = GetParam();
  DriveState s;
  const DriveBike bike{kSpeed, kRotation, 100, 1, 1, 3, c.range};
  const std::array<WheelReading, 2> wheels{WheelReading{0, c.jointSpeed}, WheelReading{0, c.jointSpeed}};
  std::array<WheelCommand, 2> commands;
  // Only the pitch is read here; the commands are filled but not looked at. The tolerance allows
  // for the rounding of two small additions.
  EXPECT_NEAR(driveStep(s, c.x, bike, wheels, commands, c.pitchBefore, 0.02f).pitch, c.expected, 1e-6f);
}

// Near the target a move is cut short: 1.19 goes to 1.198 and then stops at 1.2 instead of
// reaching 1.206. With a joint speed of -5000 the target itself is held at the range's highest,
// 1.7. A pitch below the range climbs to it, as the high engine does from 1 to 1.024.
INSTANTIATE_TEST_SUITE_P(
    Bikes, EnginePitchTest,
    ::testing::Values(PitchCase{"NormalDownToItsLowest", kNormalEnginePitch, 0, 0, 1.f, 1.f - 2 * 0.4f * 0.02f},
                      PitchCase{"NormalReachesTheTarget", kNormalEnginePitch, 1, -800, 1.19f, 1.2f},
                      PitchCase{"NormalCutAtItsHighest", kNormalEnginePitch, 1, -5000, 1.69f, 1.7f},
                      PitchCase{"HighUpToItsLowest", kHighEnginePitch, 0, 0, 1.f, 1.f + 2 * 0.6f * 0.02f},
                      PitchCase{"LowDownAtItsRate", kLowEnginePitch, -1, 100, 1.f, 1.f - 2 * 0.2f * 0.02f}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mopo
