// The on-screen pedals and the throttle holder, driving the bike of a compact riding scene.
#include "game/ride/nappikuva.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/Image.h"
#include "tests/scenes/game/ride/RidingTestScene.h"
#include "game/ride/kaasupolin.h"

namespace mopo {
namespace {

struct PedalCase {
  const char* name;
  const char* events;  // T/t: throttle press/release, B/b: brake press/release
  float input;         // the bike's pedal input afterwards
  int throttleHeld, brakeHeld;
};

class Pedals : public ::testing::TestWithParam<PedalCase> {};

// Steps through the event string one letter at a time: the letter picks the pedal and upper case
// means press, so "TBt" presses both pedals and then lets go of the throttle.
TEST_P(Pedals, PassThePedalStateToTheBike) {
  const PedalCase& c = GetParam();
  test::RideOptions o;
  o.ground = false;
  o.gravity = false;
  test::RidingTestScene world(o);
  world.load();
  world.steps(1);  // the bike's start hands itself to the pedals
  for (const char* e = c.events; *e; ++e) {
    GameObject& pedal = (*e == 'T' || *e == 't') ? world.throttle->gameObject() : world.brake->gameObject();
    pedal.send(*e == 'T' || *e == 'B' ? "pohjassa" : "eipohjassa");
  }
  EXPECT_EQ(world.car->_input.x, c.input);
  EXPECT_EQ(world.throttle->onkopohjassa, c.throttleHeld);
  EXPECT_EQ(world.brake->onkopohjassa, c.brakeHeld);
}

// The latest press decides the input, so "TB" gives -1 and "BT" gives 1 with both pedals held. The
// releases are not symmetrical: after "TBb" the held throttle comes back as 1, but after "TBt" the
// input is 0 although the brake is still held.
INSTANTIATE_TEST_SUITE_P(
    Sequences, Pedals,
    ::testing::Values(PedalCase{"Throttle", "T", 1, 1, 0}, PedalCase{"ThrottleReleased", "Tt", 0, 0, 0},
                      PedalCase{"Brake", "B", -1, 0, 1}, PedalCase{"BrakeReleased", "Bb", 0, 0, 0},
                      PedalCase{"BrakeOverThrottle", "TB", -1, 1, 1},
                      PedalCase{"BrakeReleasedBackToThrottle", "TBb", 1, 1, 0},
                      PedalCase{"ThrottleReleasedUnderBrake", "TBt", 0, 0, 1},
                      PedalCase{"BrakeThenThrottle", "BT", 1, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain TEST may share the name Pedals because the parameterised suite is registered as
// Sequences/Pedals.
TEST(Pedals, SwapPicturesWhileHeld) {
  test::RidingTestScene world;
  world.load();
  world.steps(1);
  nappikuva& t = *world.throttle;
  t.pohjassa();
  EXPECT_EQ(t.mina->picture, "Accelerator_down");
  t.eipohjassa();
  EXPECT_EQ(t.mina->picture, "Accelerator_up");
}

TEST(ThrottleHolder, CheckmeGivesFullThrottleOnlyWhileHeld) {
  test::RideOptions o;
  o.ground = false;
  o.gravity = false;
  test::RidingTestScene world(o);
  world.load();
  world.steps(1);
  kaasupolin& k = *world.holder;
  k.checkme();
  // No throttle is held yet, so checkme must leave the input at 0.
  EXPECT_EQ(world.car->_input.x, 0.f);
  k.kaasua();
  k.checkme();
  EXPECT_EQ(k.kaasuon, 1);
  EXPECT_EQ(world.car->_input.x, 1.f);
  k.kaasupois();
  // A value checkme would not produce itself: if it still wrote full throttle after kaasupois, the
  // -1 would be lost.
  world.car->_input.x = -1;
  k.checkme();
  EXPECT_EQ(k.kaasuon, 0);
  EXPECT_EQ(world.car->_input.x, -1.f);
}

}  // namespace
}  // namespace mopo
