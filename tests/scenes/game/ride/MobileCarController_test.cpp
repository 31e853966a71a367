// The rider's bike through a compact riding scene: start-up, the physics step, the frame step and the
// contacts of the bike, with real Box2D and the real frame loop.
#include "game/ride/MobileCarController.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "engine/script/ScriptRunner.h"
#include "tests/scenes/game/ride/RidingTestScene.h"
#include "game/ride/TrackPieces.h"
#include "game/ride/kolikko.h"

namespace mopo {
namespace {

using test::RideOptions;
using test::RidingTestScene;

// Counts the delivery start that the bike asks its own object for.
class DeliveryProbe : public Component {
  MOPO_COMPONENT(DeliveryProbe)
 public:
  int starts = 0;
  void otakohdemaahan() { ++starts; }
};
// The bike cannot know this test type, so its call reaches the counter only through the op name
// registered here.
const TypeInfo& DeliveryProbe::staticType() {
  static const TypeInfo t =
      TypeBuilder<DeliveryProbe>("DeliveryProbe").op("otakohdemaahan", &DeliveryProbe::otakohdemaahan).build();
  return t;
}

// The chase car as the bike sees it: a throttle that a catch cuts.
class PoliceProbe : public Component, public ChaseCar {
  MOPO_COMPONENT(PoliceProbe)
 public:
  // Starts above zero so that a cut to 0 can be seen.
  float kaasu = 0.7f;
  void cutThrottle() override { kaasu = 0; }
};
const TypeInfo& PoliceProbe::staticType() {
  static const TypeInfo t = TypeBuilder<PoliceProbe>("police").field("kaasu", &PoliceProbe::kaasu).build();
  return t;
}

// With no ground and no gravity the bike hangs where it is put, and its wheel contacts are
// whatever a test sets through touch(), so one rule can be tried without the ride disturbing it.
RideOptions floating(int bike = 0) {
  RideOptions o;
  o.bike = bike;
  o.ground = false;
  o.gravity = false;
  return o;
}

// ---- start-up ----

struct StartCase {
  const char* name;
  int bike;
  int engineStage;
  bool freshProfile;
};

class BikeStartUp : public ::testing::TestWithParam<StartCase> {};

// Fills the profile, runs nothing but the bike's start and compares the fields with the keys they
// should come from. The fresh-profile case writes no keys and so shows the defaults: zeros and an
// empty name.
TEST_P(BikeStartUp, ReadsTheProfileAndArmsTheSceneForThisBike) {
  const StartCase& c = GetParam();
  RidingTestScene world(RideOptions{.bike = c.bike, .speed = 1500});
  ProfileStore& p = world.profile();
  if (!c.freshProfile) {
    p.setInt(keys::partInUse(1, c.bike), c.engineStage);
    p.setInt(keys::partInUse(0, c.bike), 2);
    p.setInt(keys::partInUse(4, c.bike), 3);
    p.setInt(keys::coins, 42);
    p.setInt(keys::maa, 17);
    p.setString(keys::myname, "Ville");
    p.setFloat(keys::odometer(c.bike), 12.5f);
    p.setFloat(keys::odometer(c.bike + 1), 99.f);  // the neighbour's keys must not be read
    p.setFloat(keys::bestRecord, 3.25f);
    // For bike 4 this is "record5", while "record4" in the next line belongs to the bike before it
    // and holds 99 to expose a key that is one off.
    p.setFloat(keys::record(c.bike), 7.5f);      // "record" + (bike + 1)
    p.setFloat(keys::record(c.bike - 1), 99.f);  // "record" + bike
    p.setFloat(keys::dailyrecord, 1.5f);
    p.setFloat(keys::mychaserecord, 2.5f);
    p.setFloat(keys::mypacketrecord, 4.5f);
  }
  // The start has to set the scale back to 1, or the new ride would stand still.
  world.runtime.engine().time().timeScale = 0;  // left frozen by a pause
  world.load();
  world.runtime.engine().frame(0.02f);  // frozen time: the start runs, no step yet
  MobileCarController& car = *world.car;

  EXPECT_EQ(world.runtime.engine().time().timeScale, 1.f);
  // Each engine stage adds 50: bike 4 at stage 3 gets 1500 + 150 = 1650.
  EXPECT_FLOAT_EQ(car._speed, 1500.f + 50.f * static_cast<float>(c.engineStage));
  EXPECT_EQ(car.moottoriuppi, c.engineStage);
  EXPECT_EQ(car.selectedpart1, c.engineStage);
  EXPECT_EQ(car.selectedpart0, c.freshProfile ? 0 : 2);
  EXPECT_EQ(car.selectedpart4, c.freshProfile ? 0 : 3);
  EXPECT_EQ(car.maa, c.freshProfile ? 0 : 17);
  EXPECT_EQ(car.myname, c.freshProfile ? "" : "Ville");
  EXPECT_FLOAT_EQ(car.odometer, c.freshProfile ? 0.f : 12.5f);
  EXPECT_FLOAT_EQ(car.recordbike, c.freshProfile ? 0.f : 7.5f);
  EXPECT_FLOAT_EQ(car.record, c.freshProfile ? 0.f : 3.25f);
  EXPECT_FLOAT_EQ(car.mydailyrecord, c.freshProfile ? 0.f : 1.5f);
  EXPECT_FLOAT_EQ(car.mychaserecord, c.freshProfile ? 0.f : 2.5f);
  EXPECT_FLOAT_EQ(car.mypacketrecord, c.freshProfile ? 0.f : 4.5f);
  EXPECT_EQ(car.coins, c.freshProfile ? 0 : 42);
  EXPECT_EQ(world.coinsLabel->text, c.freshProfile ? "0" : "42");
  EXPECT_EQ(car.target1, 500);
  EXPECT_EQ(car.target2, 600);
  EXPECT_EQ(car.target3, 700);
  EXPECT_EQ(car.kaviilmassa, 1);
  EXPECT_EQ(car.ismultiplayer, 0);

  // Body, wheels, centre of mass, engine sound.
  EXPECT_EQ(car._rig.get(), world.body);
  ASSERT_EQ(car._wheels.size(), 2u);
  EXPECT_EQ(car._wheels[0].get(), world.rearJoint);
  EXPECT_EQ(car._wheels[1].get(), world.frontJoint);
  EXPECT_EQ(world.body->centreOfMass(), Vec2(0, -1));
  EXPECT_TRUE(world.engineSource->isPlayingOneShot());

  // Everything that follows or drives the bike knows it.
  for (takatausta* m : world.movers) {
    EXPECT_EQ(m->mopo.get(), world.bike);
    EXPECT_EQ(m->ready, 1);
  }
  EXPECT_EQ(car.takatausta1.get(), &world.movers[0]->gameObject());
  EXPECT_EQ(car.etutausta2.get(), &world.movers[3]->gameObject());
  EXPECT_EQ(world.camera->player.get(), world.bike);
  EXPECT_EQ(world.raysFollower->mopo.get(), world.bike);
  EXPECT_EQ(world.raysFollower->ready, 1);
  EXPECT_EQ(world.throttle->mopo.get(), world.bike);
  EXPECT_EQ(world.holder->mopoa.get(), world.bike);
  EXPECT_EQ(world.brake->mopo.get(), world.bike);
  EXPECT_EQ(car._warningFlipText.get(), world.wheelieLabel);
  EXPECT_EQ(car._lowFuelText.get(), world.progressLabel);
  EXPECT_EQ(car._fuelImage.get(), world.progressBar);
}

INSTANTIATE_TEST_SUITE_P(Bikes, BikeStartUp,
                         ::testing::Values(StartCase{"Bike0Stage0", 0, 0, false}, StartCase{"Bike4Stage3", 4, 3, false},
                                           StartCase{"Bike2Stage1", 2, 1, false},
                                           StartCase{"FreshProfile", 3, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BikeStartUpDelivery, OnlyTheDeliveryTrackStartsTheDelivery) {
  // 996 and 998 sit on both sides of 997, so a range check in place of an exact one would be
  // caught. Three steps show that the start comes once and not on every frame.
  for (int maa : {997, 996, 998}) {
    DeliveryProbe* probe = nullptr;
    RideOptions o;
    o.dress = [&](GameObject& bike) { probe = &bike.addComponent<DeliveryProbe>(); };
    RidingTestScene world(o);
    world.profile().setInt(keys::maa, maa);
    world.load();
    world.steps(3);
    EXPECT_EQ(probe->starts, maa == 997 ? 1 : 0) << "track " << maa;
  }
}

TEST(BikeScripts, FieldsAreReadAndWrittenByName) {
  RidingTestScene world(floating());
  world.load();
  world.steps(1);
  world.car->mytime = 2.5f;
  std::ostringstream out;
  ScriptRunner runner(world.runtime.engine(), out);
  // Each path is object, component, field. The last command reads a reference to an object, which
  // is printed so that the object's name can be found in the output.
  std::istringstream script(
      "get mopo.MobileCarController.mytime\n"
      "set mopo.MobileCarController._speed 900\n"
      "get mopo.MobileCarController.eturengas\n");
  runner.run(script);
  EXPECT_NE(out.str().find("2.5"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("WheelF"), std::string::npos) << out.str();
  EXPECT_FLOAT_EQ(world.car->_speed, 900.f);
}

// ---- physics step: motors, pitch, ramps ----

struct MotorCase {
  const char* name;
  float x;
  float fuel;
  float motorBefore;  // the motor speed the step reads
  // Expected motor speed from the ramp value after this step's ramp (k2) and the bike's speed S.
  float (*expected)(float k2, float S, float before);
  bool motorOnAfterFrame;
};

class WheelMotors : public ::testing::TestWithParam<MotorCase> {};

// Each wheel's motor is written from the pedal and the motor ramp; braking only slows a motor that
// drives forward, and the frame step lets go of the motors while braking.
TEST_P(WheelMotors, FollowThePedalAndTheMotorRamp) {
  const MotorCase& c = GetParam();
  RideOptions o = floating();
  o.fuel = c.fuel;
  RidingTestScene world(o);
  world.load();
  // The start runs here without a physics step, so S is the final speed and a later start cannot
  // overwrite the motors and ramp set below.
  world.runtime.engine().frame(0.f);  // start only
  MobileCarController& car = *world.car;
  const float S = car._speed;
  for (WheelJoint2D* j : {world.rearJoint, world.frontJoint}) j->setMotor({c.motorBefore, 5000});
  car.kaasulaskuri2 = 0.5f;
  car._input.x = c.x;
  const float pitchBefore = world.engineSource->pitch();

  world.steps(1);

  // Read after the step, because the step moves the ramp first and then uses it. Forward drive is
  // a negative motor speed: with a ramp of 0.52 and a speed of 1000, throttle gives -520, and
  // braking at the same ramp gives half of that, -260.
  const float k2 = car.kaasulaskuri2;
  for (WheelJoint2D* j : {world.rearJoint, world.frontJoint}) {
    EXPECT_FLOAT_EQ(j->motor().motorSpeed, c.expected(k2, S, c.motorBefore));
    EXPECT_FLOAT_EQ(j->motor().maxMotorTorque, 5000.f);
    EXPECT_EQ(j->useMotor(), c.motorOnAfterFrame);
  }
  if (c.fuel <= 0) {
    EXPECT_EQ(world.engineSource->pitch(), pitchBefore) << "no fuel, no pitch";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pedals, WheelMotors,
    ::testing::Values(
        MotorCase{"Throttle", 1, 100, 0, [](float k2, float S, float) { return -(1.f * S * k2); }, true},
        MotorCase{"NoPedal", 0, 100, -300, [](float k2, float S, float) { return -(k2 * S); }, true},
        MotorCase{"BrakeSlowsForwardMotor", -1, 100, -300, [](float k2, float S, float) { return k2 * S * -0.5f; },
                  false},
        MotorCase{"BrakeLeavesOtherMotor", -1, 100, 40, [](float, float, float b) { return b; }, false},
        MotorCase{"EmptyTankThrottle", 1, 0, -300, [](float, float, float b) { return b; }, true},
        MotorCase{"EmptyTankStillBrakes", -1, 0, -300, [](float, float, float b) { return b; }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EnginePitch, MovesTowardTheBikesLowestPitchAtItsRate) {
  struct Row {
    int bike;
    float expected;  // from 1.0, two wheels a step, at rate x 0.02 s each
  };
  // Bike 0 ends at 1 - 0.016 = 0.984 and bikes 10 and 13 at 0.992. Bike 7 goes up to 1.024, as its
  // lowest pitch lies above 1.
  for (Row r : {Row{0, 1.f - 2 * 0.4f * 0.02f}, Row{7, 1.f + 2 * 0.6f * 0.02f}, Row{10, 1.f - 2 * 0.2f * 0.02f},
                Row{13, 1.f - 2 * 0.2f * 0.02f}}) {
    RidingTestScene world(floating(r.bike));
    world.load();
    world.steps(1);  // no pedal: j is 0, so the target is the lowest pitch
    EXPECT_NEAR(world.engineSource->pitch(), r.expected, 1e-5f) << "bike " << r.bike;
  }
}

// Holding throttle from rest: the lifting torque (and the light front wheel) starts in the 20th step,
// the motor ramp stops rising after its 51st step and the throttle ramp after its 101st.
TEST(Ramps, ThrottleFromRestTiming) {
  RidingTestScene world(floating());
  world.load();
  world.steps(1);  // no pedal: the front wheel takes its heavy mass
  MobileCarController& car = *world.car;
  ASSERT_FLOAT_EQ(world.frontBody->mass(), car.eturenkaanmassaalas);
  // Motors without torque, so only the lifting torque can turn the body.
  for (WheelJoint2D* j : {world.rearJoint, world.frontJoint}) j->setMotor({0, 0});
  car.SetVerticalInput(1);

  int firstLight = 0, lastRise1 = 0, lastRise2 = 0;
  float spinAtStep19 = 0, spinAtStep20 = 0;
  for (int step = 1; step <= 130; ++step) {
    // Taken before the step, so that a rise can be dated to the step that made it. The 130 steps
    // run well past the last expected rise, at step 101.
    const float k1 = car.kaasulaskuri, k2 = car.kaasulaskuri2;
    world.steps(1);
    if (car.kaasulaskuri > k1) lastRise1 = step;
    if (car.kaasulaskuri2 > k2) lastRise2 = step;
    if (!firstLight && world.frontBody->mass() == car.eturenkaanmassa) firstLight = step;
    if (step == 19) spinAtStep19 = world.body->angularVelocity();
    if (step == 20) spinAtStep20 = world.body->angularVelocity();
  }
  EXPECT_EQ(firstLight, 20);
  EXPECT_EQ(spinAtStep19, 0.f) << "no torque while kaasulaskuri is 0.2 or less";
  EXPECT_GT(spinAtStep20, 0.f) << "nose up: counter-clockwise";
  // Rising 0.02 a step, the motor ramp needs 51 steps to get to 1.02; the throttle ramp rises 0.01
  // a step and needs 101 to get to 1.01. Both stop one step past 1.
  EXPECT_EQ(lastRise2, 51);
  EXPECT_NEAR(car.kaasulaskuri2, 1.02f, 1e-4f);
  EXPECT_EQ(lastRise1, 101);
  EXPECT_NEAR(car.kaasulaskuri, 1.01f, 1e-4f);
}

TEST(Ramps, SettleAfterThrottleAndAfterBraking) {
  RidingTestScene world(floating());
  world.load();
  MobileCarController& car = *world.car;
  car._input.x = 1;
  world.steps(60);
  car._input.x = 0;
  world.steps(400);
  // Without a pedal the motor ramp rests near 0.1 rather than 0, so the wheels keep a small drive,
  // while the throttle ramp rests at or just under 0. Ranges are used because a ramp stops on the
  // first step past its bound and can overshoot by part of a step.
  EXPECT_GT(car.kaasulaskuri2, 0.095f);
  EXPECT_LE(car.kaasulaskuri2, 0.1f);
  EXPECT_LE(car.kaasulaskuri, 0.f);
  EXPECT_GT(car.kaasulaskuri, -0.03f);
  car._input.x = -1;
  world.steps(100);
  for (float k : {car.kaasulaskuri, car.kaasulaskuri2}) {
    EXPECT_GT(k, -0.15f);
    EXPECT_LE(k, -0.1f);
  }
  EXPECT_FLOAT_EQ(world.frontBody->mass(), 5.f) << "braking loads the front wheel";
}

// ---- physics step: wheelie, air time, odometer ----

TEST(Wheelie, GrowsWithSpeedOnTheRearWheelAlone) {
  RidingTestScene world(floating());
  world.profile().setFloat(keys::odometer(0), 3.f);
  world.load();
  world.steps(1);
  // The body and both wheels get the same speed; a body moving alone would be held back through
  // its joints and lose some of it.
  for (Rigidbody2D* b : {world.body, world.frontBody, world.car->takarengas->getComponent<Rigidbody2D>()})
    b->setVelocity({5, 0});
  world.steps(1);  // the frame step reads the speed: myspeed 50
  MobileCarController& car = *world.car;
  ASSERT_NEAR(car.myspeed, 50.f, 1e-3f);
  const float odometerBefore = car.odometer;
  const float moverBefore = world.movers[0]->gameObject().position().x;
  const float frontMoverBefore = world.movers[2]->gameObject().position().x;

  // touch() takes the front wheel first and the rear second, so this is the rear wheel alone.
  world.touch(0, 1);
  world.steps(12);
  // Each step adds myspeed x 0.001, so 12 steps at 50 make 0.6, which the label rounds to +1.
  EXPECT_NEAR(car.mytime, 12 * 50 * 0.001f, 1e-4f);
  EXPECT_EQ(car.eturengasoliylhaal, 1);
  EXPECT_EQ(world.wheelieLabel->text, "Wheelie\n+1");
  EXPECT_NEAR(car.odometer - odometerBefore, 12 * 50 * 0.005f / 360.f, 1e-5f);
  EXPECT_NEAR(world.movers[0]->gameObject().position().x - moverBefore, 12 * 50 * -0.0003f, 1e-4f);
  EXPECT_EQ(world.movers[2]->gameObject().position().x, frontMoverBefore) << "foreground movers do not drift";

  // Through the air and back on the rear wheel it keeps growing; the front wheel banks it.
  world.touch(0, 0);
  world.steps(5);
  EXPECT_NEAR(car.mytime, 0.6f, 1e-4f);
  world.touch(0, 1);
  world.steps(2);
  EXPECT_NEAR(car.mytime, 0.7f, 1e-4f);
  world.touch(1, 1);
  world.steps(1);
  EXPECT_EQ(car.mytime, 0.f);
  // The front wheel moves the 0.7 into mytimescore and sets mytime back to 0, so nothing is
  // counted twice.
  EXPECT_NEAR(car.mytimescore, 0.7f, 1e-4f);
  EXPECT_EQ(car.eturengasoliylhaal, 0);
  EXPECT_EQ(world.wheelieLabel->text, "");
}

TEST(Wheelie, LabelPrefixShrinksAsTheWheelieGrows) {
  struct Row {
    float mytime;
    const char* text;
  };
  RidingTestScene world(floating());
  world.load();
  world.steps(1);
  world.touch(0, 1);
  // The number is rounded, but the word is cut by the exact value: 14.9 shows +15 under the full
  // word and 15.0 shows +15 under a shorter one. From 27 on the word is gone. A value that rounds
  // to 0, such as 0.3, leaves just the plus sign.
  for (Row r : {Row{0.3f, "Wheelie\n+"}, Row{14.9f, "Wheelie\n+15"}, Row{15.f, "Wheeli...\n+15"},
                Row{16.f, "Wheeli...\n+16"}, Row{17.f, "Wheel...\n+17"}, Row{20.f, "Whee...\n+20"},
                Row{22.f, "Whe...\n+22"}, Row{24.f, "Wh...\n+24"}, Row{26.9f, "W...\n+27"}, Row{27.f, "\n+27"},
                Row{30.f, "\n+30"}}) {
    world.car->mytime = r.mytime;  // the bike stands still, so the step adds nothing
    world.steps(1);
    EXPECT_EQ(world.wheelieLabel->text, r.text) << r.mytime;
  }
}

struct RecordCase {
  const char* name;
  float mytime, record, recordbike;
  float newRecord, newRecordbike;
  int labels;
};

class WheelieRecords : public ::testing::TestWithParam<RecordCase> {};

// Only a wheelie above 1 can set the best record and this bike's record ("record" + (bike + 1)).
TEST_P(WheelieRecords, EndOfAWheelieSetsRecords) {
  const RecordCase& c = GetParam();
  RidingTestScene world(floating(4));
  world.profile().setFloat(keys::bestRecord, c.record);
  world.profile().setFloat("record5", c.recordbike);
  world.load();
  world.steps(1);
  MobileCarController& car = *world.car;
  world.touch(0, 1);
  // Set while the rear wheel alone is down; the touch() below that puts the front wheel down ends
  // the wheelie and has this value compared with the records.
  car.mytime = c.mytime;
  world.steps(1);
  world.touch(1, 1);
  world.steps(1);

  EXPECT_FLOAT_EQ(car.record, c.newRecord);
  EXPECT_FLOAT_EQ(car.recordbike, c.newRecordbike);
  EXPECT_FLOAT_EQ(world.profile().getFloat("record"), c.newRecord);
  EXPECT_FLOAT_EQ(world.profile().getFloat("record5"), c.newRecordbike);
  EXPECT_FLOAT_EQ(world.profile().getFloat("record4"), 0.f);
  // One label for each record beaten: 5 against 3 and 3 gives two, 5 against 3 and 10 gives one. A
  // tie, as 5 against 5, gives none.
  EXPECT_EQ(world.labels("coinlappunewrecord"), c.labels);
  // Banking does not depend on records, so even the 0.8 that is too short to set one is added.
  EXPECT_FLOAT_EQ(car.mytimescore, c.mytime);
}

INSTANTIATE_TEST_SUITE_P(Records, WheelieRecords,
                         ::testing::Values(RecordCase{"TooShort", 0.8f, 0, 0, 0, 0, 0},
                                           RecordCase{"ExactlyOne", 1.f, 0, 0, 0, 0, 0},
                                           RecordCase{"BestOnly", 5.f, 3, 10, 5, 10, 1},
                                           RecordCase{"BikeOnly", 5.f, 10, 3, 10, 5, 1},
                                           RecordCase{"Both", 5.f, 3, 3, 5, 5, 2},
                                           RecordCase{"Neither", 5.f, 5, 6, 5, 6, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Wheelie, ACrashedBikeDoesNotBankItsWheelie) {
  RidingTestScene world(floating());
  world.load();
  world.steps(1);
  MobileCarController& car = *world.car;
  world.touch(0, 1);
  car.mytime = 4;
  world.steps(1);
  car._isFliped = true;
  world.touch(1, 1);
  // Three steps, so that a second payment would have shown as 24 coins instead of 12.
  world.steps(3);
  // The wheelie in progress is not banked by the step; the run end pays it once, 3 coins a unit.
  EXPECT_EQ(car.mytimescore, 0.f);
  EXPECT_EQ(world.profile().getInt("coins"), 12);
}

TEST(AirTime, RaysPlayOnceAfterMoreThan30StepsAirborne) {
  RidingTestScene world(floating());
  world.load();
  MobileCarController& car = *world.car;
  // Already more than 30 steps in the air, yet the rays stay off because kaviilmassa starts at 1
  // and a wheel contact has to clear it first.
  world.steps(40);
  EXPECT_FALSE(car.rays->isPlaying()) << "the latch starts closed until a wheel has touched";
  world.touch(1, 1);
  world.steps(1);
  EXPECT_EQ(car.kaviilmassa, 0);
  world.touch(0, 0);
  // Step 30 is still too few; step 31 plays the rays, which closes the latch again and clears the
  // counter.
  world.steps(30);
  EXPECT_FALSE(car.rays->isPlaying());
  world.steps(1);
  EXPECT_TRUE(car.rays->isPlaying());
  EXPECT_EQ(car.kaviilmassa, 1);
  EXPECT_EQ(car.ilmalaskuri, 0.f);
}

TEST(PacketLoss, CoolDownRunsFor51Steps) {
  RidingTestScene world(floating());
  world.load();
  world.steps(1);
  MobileCarController& car = *world.car;
  // Setting the flag starts the count. It runs up to 50 with the flag still set, and step 51
  // clears both, leaving the count at 0 for the next time.
  car.tippuijuuri = 1;
  world.steps(50);
  EXPECT_EQ(car.tippuijuuri, 1);
  EXPECT_EQ(car.tippuijuurilaskuri, 50);
  world.steps(1);
  EXPECT_EQ(car.tippuijuuri, 0);
  EXPECT_EQ(car.tippuijuurilaskuri, 0);
}

// ---- frame step ----

struct MedalCase {
  const char* name;
  int maa;
  std::vector<float> totals;  // one frame each
  int stage;
  const char* label;
  float bar;
  const char* picture;  // null: the medal picture is left as the scene had it
};

class MedalProgress : public ::testing::TestWithParam<MedalCase> {};

// Targets 500/600/700 compared strictly; a stage changes only from the one before it, once a frame.
TEST_P(MedalProgress, LabelBarAndStage) {
  const MedalCase& c = GetParam();
  RidingTestScene world(floating());
  world.profile().setInt(keys::maa, c.maa);
  world.load();
  world.steps(1);
  MobileCarController& car = *world.car;
  const std::string scenePicture = world.medal->picture;
  // One total per frame, since the stage can move on by at most one in a frame; {501, 601, 701}
  // therefore needs three frames to get to stage 3.
  for (float t : c.totals) {
    car.mytimescore = t;
    world.steps(1);
  }
  // The stage and the label follow different rules. A jump to 650 shows 650/700, picked by the
  // total, but the stage stays at 0, because 650 has already passed the band between the first two
  // targets in which stage 1 is taken.
  EXPECT_EQ(car.targetnumber, c.stage);
  EXPECT_EQ(world.progressLabel->text, c.label);
  // The bar is the total over its target, as 601 / 700 = 0.859, and stops at 1 even where the
  // label goes past its target, as with 650/500 online.
  EXPECT_NEAR(world.progressBar->fillAmount, c.bar, 1e-6f);
  EXPECT_EQ(world.medal->picture, c.picture ? std::string(c.picture) : scenePicture);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, MedalProgress,
    ::testing::Values(MedalCase{"BelowOne", 0, {0.5f}, 0, "0/500", 0.5f / 500, nullptr},
                      MedalCase{"ExactlyTarget1", 0, {500}, 0, "500/500", 1, nullptr},
                      MedalCase{"JustAboveTarget1", 0, {500.1f}, 1, "500/600", 500.1f / 600, "medal_bronze"},
                      MedalCase{"SecondTarget", 0, {501, 601}, 2, "601/700", 601.f / 700, "medal_gold"},
                      MedalCase{"AllThree", 179, {501, 601, 701}, 3, "700/700", 1, "medal_gold"},
                      MedalCase{"JumpOverTarget2", 0, {650}, 0, "650/700", 650.f / 700, nullptr},
                      MedalCase{"JumpStaysBehind", 0, {650, 701, 800}, 0, "700/700", 1, nullptr},
                      MedalCase{"ChaseShowsNothing", 999, {650}, 0, "", 1, nullptr},
                      MedalCase{"OnlineUsesFirstRow", 9999, {650}, 0, "650/500", 1, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

struct FlipCase {
  float angle;
  bool paid;
};

class FlipWindow : public ::testing::TestWithParam<FlipCase> {};

TEST_P(FlipWindow, PaysOnlyStrictlyBetween190And230) {
  const FlipCase& c = GetParam();
  RidingTestScene world(floating());
  world.load();
  world.body->setConstraints({true, true, true});  // holds the angle exactly
  world.steps(1);
  // The flip is paid in the air, so a bike that counted as landed would make the unpaid cases pass
  // for the wrong reason.
  ASSERT_EQ(world.car->lentaa, 1);
  world.bike->setLocalEulerAngles({0, 0, c.angle});
  world.steps(1);
  EXPECT_EQ(world.car->coins, c.paid ? 100 : 0);
  EXPECT_EQ(world.labels("coinlappuflip"), c.paid ? 1 : 0);
  EXPECT_EQ(world.car->tekivoltin, c.paid ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Angles, FlipWindow,
                         ::testing::Values(FlipCase{189.f, false}, FlipCase{190.f, false}, FlipCase{190.5f, true},
                                           FlipCase{210.f, true}, FlipCase{229.5f, true}, FlipCase{230.f, false},
                                           FlipCase{300.f, false}),
                         [](const auto& info) {
                           std::string n = std::to_string(info.param.angle);
                           // to_string gives 190.500000, and a dot is not allowed in a test name,
                           // so this case becomes Angle190_500000.
                           for (char& ch : n)
                             if (ch == '.') ch = '_';
                           return "Angle" + n;
                         });

TEST(Flip, OnePerFlight) {
  RidingTestScene world(floating());
  world.load();
  world.body->setConstraints({true, true, true});
  world.steps(1);
  world.bike->setLocalEulerAngles({0, 0, 200});
  // Five steps inside the window pay 100 once, not 500.
  world.steps(5);
  EXPECT_EQ(world.car->coins, 100);
  // The contact opens the next flight's payment; the angle is still in the window, so leaving the
  // ground pays another 100 although the bike never turned.
  world.touch(1, 0);  // lands
  world.steps(1);
  world.touch(0, 0);
  world.steps(2);
  EXPECT_EQ(world.car->coins, 200);
}

TEST(FrameStep, WheelieShowsTheCoinsItWillPayAndAirDragDependsOnThePedal) {
  RidingTestScene world(floating());
  world.profile().setInt(keys::coins, 10);
  world.load();
  world.steps(1);
  MobileCarController& car = *world.car;
  EXPECT_FLOAT_EQ(world.body->angularDrag(), 300.f) << "in the air with no pedal";
  car.mytimescore = 2;
  car.mytime = 1.5f;
  world.touch(0, 1);
  world.steps(1);
  EXPECT_EQ(world.coinsLabel->text, "21");  // 1.5 x 3 + 10 + 2 x 3 = 20.5, shown rounded
  // Two more steps follow before this value is checked again: the airborne one lifts it to 0.04
  // and the landing takes it back to 0.02.
  EXPECT_NEAR(world.wheelieLabel->color.a, 0.02f, 1e-6f);
  EXPECT_TRUE(car.coinanimparent->isPlaying());
  // With a wheel down and no pedal the drag is 155, the same as in the air with a pedal; the 300
  // needs both no contact and no pedal.
  EXPECT_FLOAT_EQ(world.body->angularDrag(), 155.f);
  world.touch(0, 0);
  car._input.x = 1;
  world.steps(1);
  EXPECT_FLOAT_EQ(world.body->angularDrag(), 155.f) << "in the air with a pedal";
  world.touch(1, 0);
  world.steps(1);
  EXPECT_FALSE(car.coinanimparent->isPlaying());
  EXPECT_NEAR(world.wheelieLabel->color.a, 0.02f, 1e-6f) << "fades out at the same rate";
  EXPECT_EQ(world.coinsLabel->text, "21") << "the label keeps its text";
}

// ---- ride events ----

TEST(RideEvents, CoinsPayByValueClassThroughTheirTrigger) {
  // Value 100 pays 5 coins and 250 pays 10. The coin lies over the bike from the start, and the 20
  // extra steps show that it pays nothing more after the first contact.
  for (int value : {100, 250}) {
    RidingTestScene world(floating());
    world.load();
    GameObject& coin = world.scene().createObject("coin");
    coin.setTag("coin");
    coin.setPosition({0, 0.8f});
    coin.addComponent<BoxCollider2D>(Vec2{0.5f, 0.5f}).setTrigger(true);
    coin.addComponent<AudioSourceComponent>();
    auto& k = coin.addComponent<kolikko>();
    k.myarvo = value;
    world.steps(2);
    EXPECT_EQ(world.car->coins, value == 100 ? 5 : 10);
    EXPECT_EQ(k.otti, 1);
    EXPECT_EQ(world.coinsLabel->text, "0") << "the label waits for the wheelie display";
    world.steps(20);
    EXPECT_EQ(world.car->coins, value == 100 ? 5 : 10) << "a coin pays once";
  }
}

TEST(RideEvents, PoliceContactCrashesTheBike) {
  RidingTestScene world(floating());
  world.load();
  world.steps(1);
  GameObject& police = world.scene().createObject("police");
  police.setTag("police");
  police.setPosition({0.3f, 1.2f});  // over the frame, clear of the wheels
  // Left solid, unlike the coin and the finish, so the bike meets it as a collision and not as a
  // trigger.
  police.addComponent<BoxCollider2D>(Vec2{1, 0.6f});
  auto& probe = police.addComponent<PoliceProbe>();
  world.steps(1);
  MobileCarController& car = *world.car;
  EXPECT_TRUE(car._isFliped);
  EXPECT_FLOAT_EQ(probe.kaasu, 0.f);
  EXPECT_TRUE(world.impact->isPlaying());
  // The crash ends the run once: the bike stops and holds still.
  EXPECT_EQ(car.elossa, 0);
  EXPECT_EQ(world.body->constraints(), (BodyConstraints2D{true, true, true}));
}

TEST(RideEvents, FinishEndsTheRunOnce) {
  RidingTestScene world(floating());
  world.load();
  world.steps(1);
  MobileCarController& car = *world.car;
  car._input.x = 1;
  GameObject& finish = world.scene().createObject("finish");
  finish.setTag("maali");
  finish.addComponent<BoxCollider2D>(Vec2{1, 5}).setTrigger(true);
  world.steps(1);
  EXPECT_EQ(car.elossa, 0);
  EXPECT_EQ(car._input.x, 0.f);
  EXPECT_EQ(world.body->constraints(), (BodyConstraints2D{true, true, true}));
}

TEST(RideEvents, AddFuelKeepsTheTankWithin0And100) {
  struct Row {
    float fuel, amount, expected;
  };
  RidingTestScene world(floating());
  world.load();
  world.steps(1);
  // 80 + 30 is cut to 100 and 50 - 70 to 0, so a negative amount drains the tank but not below
  // empty.
  for (Row r : {Row{80, 30, 100}, Row{20, 30, 50}, Row{50, -70, 0}, Row{0, 0, 0}}) {
    world.car->_fuel = r.fuel;
    world.bike->send("AddFuel", r.amount);
    EXPECT_FLOAT_EQ(world.car->_fuel, r.expected) << r.fuel << " + " << r.amount;
  }
}

TEST(PedalInput, ThrottleFromRestOnTheGroundRaisesDustAndTurboBlowsOffOnBike12) {
  RidingTestScene world(RideOptions{.bike = 12});
  world.load();
  world.steps(30);  // settles on its wheels
  MobileCarController& car = *world.car;
  // The case is a start from the ground, so the test goes no further if the rear wheel has not
  // settled on it.
  ASSERT_EQ(world.rearWatch->koskee, 1);
  car.SetVerticalInput(1);
  // Checked with no step in between: SetVerticalInput itself starts the effect and puts it 0.3
  // below the rear wheel's centre.
  EXPECT_TRUE(world.impact->isPlaying());
  EXPECT_NEAR(world.impact->gameObject().position().y, car.takarengas->position().y - 0.3f, 1e-5f);
  world.steps(20);
  // Letting go after 20 steps of throttle is what sets off the sound, again without a step.
  car.SetVerticalInput(0);
  EXPECT_TRUE(world.scene().find("sound1")->getComponent<AudioSourceComponent>()->isPlayingOneShot());
}

// Every physics step takes its pedal input through one source: a ride recorded from the live pedals and
// played back into a fresh scene, with no pedal touched, rides exactly the same.
TEST(PedalInput, ARecordedRidePlaysBackExactly) {
  struct Ride {
    Vec3 position;
    float angle, mytime, mytimescore, kaasulaskuri, kaasulaskuri2;
    // Compares the floats exactly, since a tolerance would hide a small drift between the two
    // rides.
    bool operator==(const Ride&) const = default;
  };
  // Builds a new scene for each ride, so nothing carries over except the pedal source. The source
  // is set after the first step in both rides, so recording and playback line up from the same
  // point.
  auto ride = [](PedalSource* source, auto pedals) {
    RidingTestScene world;
    world.load();
    world.steps(1);
    world.car->setPedalSource(source);
    pedals(*world.car, world);
    return Ride{world.bike->position(), world.bike->localEulerAngles().z, world.car->mytime,
                world.car->mytimescore, world.car->kaasulaskuri, world.car->kaasulaskuri2};
  };

  LivePedals live;
  PedalRecorder recorder(live);
  const Ride recorded = ride(&recorder, [](MobileCarController& car, RidingTestScene& world) {
    // Five pedals of 40 steps each give the 200 recorded steps that playback has to run.
    for (int pedal : {1, 0, 1, -1, 0}) {
      car.SetVerticalInput(pedal);
      world.steps(40);
    }
  });
  ASSERT_EQ(recorder.steps().size(), 200u);
  // A bike that never moved would match its replay trivially.
  ASSERT_NE(recorded.position.x, 0.f) << "the recorded ride went nowhere";

  // No pedal call is made in the second ride, so its pedal input can come only from the recorded
  // steps.
  RecordedPedals playback(recorder.steps());
  const Ride replayed = ride(&playback, [](MobileCarController&, RidingTestScene& world) { world.steps(200); });
  EXPECT_EQ(replayed, recorded);
}

}  // namespace
}  // namespace mopo
