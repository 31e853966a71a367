// Wheelies scored on real physics: the riding test scene driven by the autopilot through the on-screen
// pedals, as a player's fingers would drive it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/profile/ProfileKeys.h"
#include "game/ride/MobileCarController.h"
#include "scenes/GameRuntime.h"
#include "tests/support/Autopilot.h"

namespace mopo {
namespace {

constexpr int kRidingScene = 1;

// A fresh game in the riding test scene with the pilot's hands on the pedals.
struct Ride {
  std::unique_ptr<GameRuntime> game;
  std::unique_ptr<Autopilot> pilot;

  explicit Ride(std::uint64_t seed = 1, AutopilotTuning tuning = {}) {
    RuntimeConfig config;
    config.seed = seed;
    game = std::make_unique<GameRuntime>(config);
    EXPECT_TRUE(game->engine().loadSceneNow(kRidingScene));
    game->frames(1, 0.f);  // the bike and the HUD start
    pilot = std::make_unique<Autopilot>(game->engine(), game->uiInput(), tuning);
    EXPECT_TRUE(pilot->attach()) << "the riding scene lacks the bike or a pedal";
  }
  ~Ride() {
    pilot.reset();  // lifts its fingers before the game goes
  }
  MobileCarController& bike() { return *pilot->controller(); }
};

// FNV-1a over the bits of every body's pose and motion and the controller's scoring state.
class StateHash {
 public:
  void add(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    for (int i = 0; i < 4; ++i) {
      h_ ^= (bits >> (8 * i)) & 0xffu;
      h_ *= 1099511628211ull;
    }
  }
  void add(int v) { add(static_cast<float>(v)); }
  std::uint64_t value() const { return h_; }

 private:
  std::uint64_t h_ = 1469598103934665603ull;
};

std::uint64_t stateHash(Scene& scene, const MobileCarController& bike) {
  StateHash h;
  for (Component* c : scene.components()) {
    auto* rb = dynamic_cast<Rigidbody2D*>(c);
    if (!rb) continue;
    h.add(rb->position().x);
    h.add(rb->position().y);
    h.add(rb->rotation());
    h.add(rb->velocity().x);
    h.add(rb->velocity().y);
    h.add(rb->angularVelocity());
  }
  for (float f : {bike.mytime, bike.mytimescore, bike.kaasulaskuri, bike.kaasulaskuri2, bike.odometer, bike._input.x})
    h.add(f);
  h.add(bike.coins);
  h.add(bike.targetnumber);
  return h.value();
}

TEST(RideAutopilot, WheeliesOnRealPhysicsScoreBankAndRaiseTheMedals) {
  Ride ride;
  MobileCarController& bike = ride.bike();
  Autopilot& pilot = *ride.pilot;
  // The riding-scene set-up writes the targets per track; these fit a one-minute test ride.
  bike.target1 = 40;
  bike.target2 = 80;
  bike.target3 = 120;

  float banked = 0;
  int banks = 0;
  int stage = 0;
  float lastWheelie = 0;
  int wrongInput = 0;
  float share = 0, ridden = 0;
  // A minute of riding, then three seconds with the fingers off, which brings the front down.
  for (int frame = 0; frame < 63 * 50; ++frame) {
    if (frame == 60 * 50) {
      share = pilot.wheelieShare();
      ridden = bike.total();
      pilot.setEnabled(false);
    }
    pilot.frame(0.02f);
    // The pedals reach the bike as its vertical input.
    float expected = pilot.brakeHeld() ? -1.f : pilot.throttleHeld() ? 1.f : 0.f;
    if (bike._input.x != expected) ++wrongInput;
    // A wheelie is banked whole when it ends; the banked sum never shrinks.
    ASSERT_GE(bike.mytimescore, banked);
    if (bike.mytimescore > banked) {
      EXPECT_EQ(bike.mytime, 0.f);
      EXPECT_NEAR(bike.mytimescore - banked, lastWheelie, 1e-3f * std::max(1.f, bike.mytimescore));
      ++banks;
      banked = bike.mytimescore;
    }
    lastWheelie = bike.mytime;
    // The medal stage only grows, one stage a frame at most.
    ASSERT_GE(bike.targetnumber, stage);
    ASSERT_LE(bike.targetnumber, stage + 1);
    stage = bike.targetnumber;
  }

  std::cout << "[ autopilot ] wheelie share " << share << " of a minute, total " << ridden << " in " << banks << " banked wheelies, longest "
            << pilot.longestWheelie() << ", throttle presses " << pilot.throttlePresses() << ", brake taps "
            << pilot.brakePresses() << "\n";
  RecordProperty("wheelie_share", std::to_string(share));

  EXPECT_EQ(pilot.failedPresses(), 0);
  EXPECT_EQ(wrongInput, 0);
  EXPECT_GT(pilot.throttlePresses(), 20) << "a held wheelie needs the throttle worked on and off";
  EXPECT_GT(share, 0.4f);
  EXPECT_GT(ridden, 150.f);
  EXPECT_EQ(stage, 3);
  // Every wheelie ended on the front wheel and was banked, the last one after letting go.
  EXPECT_GE(banks, 2);
  EXPECT_EQ(bike.mytime, 0.f);

  // The longest wheelie set both records, in the profile too.
  ProfileStore& profile = ride.game->profile();
  EXPECT_GT(bike.record, 1.f);
  EXPECT_FLOAT_EQ(profile.getFloat("record"), bike.record);
  EXPECT_FLOAT_EQ(profile.getFloat("record" + std::to_string(bike.moponumero + 1)), bike.recordbike);
  EXPECT_GE(bike.record, pilot.longestWheelie() - 1e-3f) << "a banked wheelie is a record candidate";
}

TEST(RideAutopilot, NoInputScoresNothing) {
  Ride ride;
  MobileCarController& bike = ride.bike();
  ride.pilot->setEnabled(false);
  float startX = ride.pilot->body()->position().x;
  int coins = bike.coins;
  ride.pilot->ride(20.f);

  EXPECT_EQ(ride.pilot->throttlePresses(), 0);
  EXPECT_EQ(bike._input.x, 0.f);
  EXPECT_EQ(bike.mytime, 0.f);
  EXPECT_EQ(bike.mytimescore, 0.f);
  EXPECT_EQ(bike.targetnumber, 0);
  EXPECT_EQ(bike.coins, coins);
  EXPECT_EQ(ride.game->profile().getFloat("record"), 0.f);
  EXPECT_LT(std::abs(ride.pilot->body()->position().x - startX), 1.f) << "the bike rolled away by itself";
}

TEST(RideAutopilot, BrakingStopsTheBike) {
  Ride ride;
  Autopilot& pilot = *ride.pilot;
  pilot.ride(8.f);
  float speed = pilot.body()->velocity().length();
  ASSERT_GT(speed, 3.f) << "the ride never got going";

  pilot.setBraking(true);
  pilot.ride(8.f);
  EXPECT_TRUE(pilot.brakeHeld());
  EXPECT_FALSE(pilot.throttleHeld());
  EXPECT_EQ(ride.bike()._input.x, -1.f);
  EXPECT_LT(pilot.body()->velocity().length(), std::min(0.5f, 0.1f * speed));
}

TEST(RideAutopilot, SameSeedAndInputsGiveTheSameState) {
  constexpr float kSeconds = 12.f;
  auto run = [&](AutopilotTuning tuning) {
    Ride ride(7, tuning);
    EXPECT_EQ(ride.pilot->ride(kSeconds), static_cast<int>(kSeconds * 50));
    return stateHash(*ride.game->engine().scene(), ride.bike());
  };
  AutopilotTuning tuning;
  std::uint64_t first = run(tuning);
  EXPECT_EQ(run(tuning), first);
  // Other inputs must show in the hash, or equal hashes prove nothing.
  tuning.targetAngle += 10.f;
  EXPECT_NE(run(tuning), first);
}

// A whole run of track 0, ridden by the autopilot from the start until the run ends: the bike's pose
// every second, the run's result and what its end stored, hashed bit for bit. Any change of behaviour
// in the drive, the contacts or the run end shows here as another hash.
//
// When a change of behaviour is meant, run this test, check the printed outcome is still a sensible
// ride, and paste the printed hash into the case's row below in the same commit, saying why it changed.
//
// One run to the finish, and one that holds the nose so high that the rider loops over and crashes.
struct WholeRun {
  const char* name;
  AutopilotTuning tuning;
  std::uint64_t hash;
};

class WholeRunOfTrack0 : public ::testing::TestWithParam<WholeRun> {};

TEST_P(WholeRunOfTrack0, RidesExactlyAsBefore) {
  constexpr int kMaxFrames = 300 * 50;  // five minutes of steps; the run ends well before
  Ride ride(3, GetParam().tuning);
  MobileCarController& bike = ride.bike();
  Autopilot& pilot = *ride.pilot;
  Rigidbody2D& body = *pilot.body();

  StateHash h;
  int frame = 0;
  for (; frame < kMaxFrames && bike.elossa == 1; ++frame) {
    if (frame % 50 == 0) {
      h.add(body.position().x);
      h.add(body.position().y);
      h.add(body.rotation());
    }
    pilot.frame(0.02f);
  }
  ASSERT_EQ(bike.elossa, 0) << "the run did not end within " << kMaxFrames << " frames";
  ride.game->frames(1, 0.02f);

  ProfileStore& profile = ride.game->profile();
  h.add(frame);
  for (float f : {bike.mytime, bike.mytimescore, bike.record, bike.recordbike, bike.odometer}) h.add(f);
  for (int i : {bike.coins, bike.targetnumber, profile.getInt("coins"), profile.getInt("maa"),
                profile.getInt("level0stars"), profile.getInt("unlocked1")})
    h.add(i);
  h.add(profile.getFloat("record"));
  ASSERT_TRUE(bike.lastRunResult());
  const RunResult& r = *bike.lastRunResult();
  for (int i : {static_cast<int>(r.ending), r.maa, static_cast<int>(r.passed), r.stars, static_cast<int>(r.firstGold),
                r.nextMaa, static_cast<int>(r.board), static_cast<int>(r.newRecord), static_cast<int>(r.newBikeRecord),
                r.coins})
    h.add(i);
  for (float f : {r.total, r.record, r.recordbike, r.modeRecord, r.odometer}) h.add(f);

  std::cout << "[ autopilot ] " << GetParam().name << ": track 0 ended after " << frame << " frames: coins "
            << profile.getInt("coins") << ", maa " << profile.getInt("maa") << ", stars " << profile.getInt("level0stars") << ", record "
            << bike.record << "; hash " << h.value() << "\n";
  EXPECT_EQ(h.value(), GetParam().hash) << "the run changed: see the comment above to update it on purpose";
}

AutopilotTuning steep() {
  AutopilotTuning t;
  t.targetAngle = 100.f;
  t.lead = 0.f;
  t.bailAngle = 179.f;
  return t;
}

INSTANTIATE_TEST_SUITE_P(RideAutopilot, WholeRunOfTrack0,
                         ::testing::Values(WholeRun{"finish", {}, 16031453187133817539ull},
                                           WholeRun{"crash", steep(), 12626849075708961538ull}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mopo
