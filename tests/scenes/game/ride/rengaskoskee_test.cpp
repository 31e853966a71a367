#include "game/ride/rengaskoskee.h"

#include <gtest/gtest.h>

#include "engine/audio/AudioSourceComponent.h"
#include "engine/fx/ParticlePresets.h"
#include "engine/fx/ParticleSystem.h"
#include "tests/scenes/game/ride/RideTestScene.h"
#include "game/tracks/porttiosa2.h"
#include "scenes/sounds/GameSounds.h"

namespace mopo {
namespace {

// Stands in for the bike's packet drop on the delivery track: counts the requests.
class PacketProbe : public Component {
  MOPO_COMPONENT(PacketProbe)
 public:
  int drops = 0;
  void koskeenytrengas() { ++drops; }
};
const TypeInfo& PacketProbe::staticType() {
  static const TypeInfo t = TypeBuilder<PacketProbe>("PacketProbe").op("koskeenytrengas", &PacketProbe::koskeenytrengas).build();
  return t;
}

struct Wheel {
  rengaskoskee* watch;
  ParticleSystem* dust;
  AudioSourceComponent* thump;
};

// A wheel of radius 0.3 with its own body, a dust effect and a thump source. Bouncy by default, so a
// hard landing leaves it moving up when the contact begins, as a sprung bike wheel does.
Wheel makeWheel(test::RideTestScene& world, Vec3 at, int front, GameObject* parent = nullptr, float bounce = 1.f) {
  GameObject& dustObject = world.object("impact");
  auto& dust = dustObject.addComponent<ParticleSystem>();
  makeDustPuff(dust);
  dust.settings.playOnStart = false;

  GameObject& o = world.object(front ? "eturengas" : "takarengas", at, parent);
  if (!parent) o.addComponent<Rigidbody2D>();
  o.addComponent<CircleCollider2D>(0.3f).setBounciness(bounce);
  auto& src = o.addComponent<AudioSourceComponent>();
  auto& w = o.addComponent<rengaskoskee>();
  w.isfrontwheel = front;
  w._impact = &dust;
  w._srcImpact = &src;
  w._impactSound = &world.clip(sounds::kLandingThump);
  return {&w, &dust, &src};
}

TEST(WheelContact, KoskeeFollowsContactBeginAndEnd) {
  test::RideTestScene world;
  world.ground();
  Wheel w = makeWheel(world, {0, 0.8f, 0}, 0, nullptr, 0.f);
  world.steps(1);
  EXPECT_EQ(w.watch->koskee, 0);
  EXPECT_TRUE(w.watch->_rig);
  world.steps(60);  // falls 0.5 m and settles
  EXPECT_EQ(w.watch->koskee, 1);
  w.watch->gameObject().setPosition({0, 3, 0});  // lifted clear
  world.steps(1);
  EXPECT_EQ(w.watch->koskee, 0);
  world.steps(10);
  EXPECT_EQ(w.watch->koskee, 0);
}

struct LandingCase {
  const char* name;
  int front;
  float dropHeight;  // of the wheel's centre above its resting place
  int maa;
  bool effects;
};

class LandingTest : public ::testing::TestWithParam<LandingCase> {};

// Only a front wheel still moving up faster than 2 m/s when the contact begins thumps and raises dust
// at the contact point; on the delivery track it also asks the bike to drop a packet.
TEST_P(LandingTest, HardFrontLandingsRaiseTheLandingEffects) {
  const LandingCase c = GetParam();
  test::RideTestScene world(c.maa);
  world.ground();
  auto& probe = world.object("mopo", {20, 5, 0}).addComponent<PacketProbe>();
  Wheel w = makeWheel(world, {2, 0.3f + c.dropHeight, 0}, c.front);
  bool landed = false;
  for (int i = 0; i < 120 && !landed; ++i) {
    world.steps(1);
    landed = w.watch->koskee == 1;
  }
  ASSERT_TRUE(landed);
  EXPECT_EQ(w.thump->isPlayingOneShot(), c.effects);
  EXPECT_EQ(w.dust->isEmitting(), c.effects);
  if (c.effects) {
    EXPECT_NEAR(w.dust->gameObject().position().x, 2.f, 0.05f);
    EXPECT_NEAR(w.dust->gameObject().position().y, 0.f, 0.05f);
  }
  EXPECT_EQ(probe.drops, c.effects && c.maa == 997 ? 1 : 0);
  EXPECT_EQ(w.watch->mopo == &probe.gameObject(), c.maa == 997);
}

INSTANTIATE_TEST_SUITE_P(Cases, LandingTest,
                         ::testing::Values(LandingCase{"FrontHard", 1, 2.f, 5, true},
                                           LandingCase{"FrontHardDelivery", 1, 2.f, 997, true},
                                           LandingCase{"FrontSoft", 1, 0.05f, 5, false},
                                           LandingCase{"FrontSoftDelivery", 1, 0.05f, 997, false},
                                           LandingCase{"RearHard", 0, 2.f, 5, false},
                                           LandingCase{"RearHardDelivery", 0, 2.f, 997, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WheelContact, ThumpWaitsWhileTheLastOneSounds) {
  test::RideTestScene world;
  world.ground();
  Wheel w = makeWheel(world, {0, 2.3f, 0}, 1);
  world.steps(1);
  w.thump->playOneShot(world.clip(sounds::kWind));  // a long sound already going
  for (int i = 0; i < 120 && w.watch->koskee == 0; ++i) world.steps(1);
  ASSERT_EQ(w.watch->koskee, 1);
  EXPECT_TRUE(w.dust->isEmitting());
  EXPECT_EQ(world.runtime.audio().playingVoiceCount(), 1u);
}

// A wheel driving into a trigger gate piece knocks it and stops the whole bike dead.
TEST(WheelContact, TriggerGatePieceStopsTheBike) {
  test::RideTestScene world;
  GameObject& bike = world.object("mopo", {0, 2, 0});
  auto& body = bike.addComponent<Rigidbody2D>();
  body.setGravityScale(0);
  bike.addComponent<BoxCollider2D>(Vec2{1.2f, 0.3f});
  Wheel w = makeWheel(world, {0.8f, 1.7f, 0}, 1, &bike);

  GameObject& gate = world.object("piece", {3, 1.7f, 0});
  gate.setTag("porttiosa2");
  gate.addComponent<BoxCollider2D>(Vec2{0.2f, 2.f}).setTrigger(true);
  auto& piece = gate.addComponent<porttiosa2>();

  world.steps(1);
  body.setVelocity({6, 0});
  body.setAngularVelocity(30);
  for (int i = 0; i < 60 && piece.osui == 0; ++i) world.steps(1);
  ASSERT_EQ(piece.osui, 1);
  EXPECT_EQ(body.velocity(), (Vec2{0, 0}));
  EXPECT_FLOAT_EQ(body.angularVelocity(), 0.f);
  EXPECT_TRUE(w.dust->isEmitting());
  EXPECT_EQ(w.dust->gameObject().position(), gate.position());
  const float x = bike.position().x;
  world.steps(5);
  EXPECT_FLOAT_EQ(bike.position().x, x);
}

// Caught by the police: the bike crashes and the police car leaves the scene.
TEST(WheelContact, TouchingThePoliceCrashesTheBike) {
  test::RideTestScene world(999);
  world.ground();
  MobileCarController& car = world.idleBike({-10, 5, 0});
  GameObject& police = world.object("police", {0, 0.5f, 0});
  police.setTag("police");
  police.addComponent<Rigidbody2D>();
  police.addComponent<BoxCollider2D>(Vec2{3, 1});
  Ref<GameObject> policeAlive(&police);
  Wheel w = makeWheel(world, {0, 2.5f, 0}, 0);

  for (int i = 0; i < 120 && w.watch->koskee == 0; ++i) world.steps(1);
  ASSERT_EQ(w.watch->koskee, 1);
  EXPECT_TRUE(car._isFliped);
  EXPECT_FALSE(policeAlive);
}

}  // namespace
}  // namespace mopo
