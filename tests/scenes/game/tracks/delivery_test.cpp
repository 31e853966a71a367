// The delivery run through the riding scene on track 997: the wheelbarrow hitching up behind the bike,
// the name label, the packet mode arming after 1.2 s, one packet per hard landing with a cool-down of
// 51 physics steps, the crash a second after the fourth loss, and a thrown packet's bumps and fade.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioSourceComponent.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/HingeJoint2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "game/profile/ProfileKeys.h"
#include "game/ride/MobileCarController.h"
#include "game/ride/rengaskoskee.h"
#include "game/tracks/paketti.h"
#include "game/tracks/seuraamopoa.h"
#include "game/tracks/wheelkarry.h"
#include "scenes/GameRuntime.h"
#include "scenes/delivery/DeliveryTemplates.h"

namespace mopo {
namespace {

constexpr int kRidingScene = 1;
constexpr int kCoolDownSteps = 51;

// The riding scene on the delivery track with bike 0. Every frame is exactly one physics step.
struct DeliveryRun {
  DeliveryRun() {
    game.profile().setInt(keys::maa, 997);
    game.profile().setInt(keys::mopo, 0);
    game.profile().setString(keys::myname, "Pekka");
    EXPECT_TRUE(game.engine().loadSceneNow(kRidingScene));
    game.frames(1, 0.f);  // the set-up creates the bike, the barrow and the label
    bike = scene().find(Name("mopo"));
    car = bike ? bike->getComponent<MobileCarController>() : nullptr;
    barrowObject = scene().find(Name("wheelkarry"));
    barrow = barrowObject ? barrowObject->getComponent<wheelkarry>() : nullptr;
    holder = scene().find(Name("pakettipohja2"));
  }
  Scene& scene() { return *game.engine().scene(); }
  float now() { return game.engine().time().time; }
  void steps(int n) { game.frames(n, game.engine().time().fixedDeltaTime); }
  // Rides on until the packet mode is armed (well past the 1.2 s the arming takes).
  void arm() {
    for (int i = 0; i < 100 && car->ready != 1; ++i) steps(1);
    ASSERT_EQ(car->ready, 1);
  }
  int packetsLeft() const { return holder ? holder->childCount() : -1; }

  // A collision beginning at the front wheel while the wheel moves up at `upSpeed`, with `points`
  // contact points, handed to the wheel's contact watcher as the physics engine would.
  void frontLanding(float upSpeed, int points = 1) {
    GameObject& wheel = *car->eturengas;
    auto* body = wheel.getComponent<Rigidbody2D>();
    body->setVelocity({body->velocity().x, upSpeed});
    Collision2D c;
    c.gameObject = scene().find(Name("maa"));
    c.pointCount = points;
    for (int i = 0; i < points; ++i) c.points[static_cast<std::size_t>(i)] = wheel.position().xy() + Vec2{0.1f * i, -0.4f};
    wheel.getComponent<rengaskoskee>()->onCollisionEnter(c);
  }

  GameRuntime game;
  GameObject* bike = nullptr;
  MobileCarController* car = nullptr;
  GameObject* barrowObject = nullptr;
  wheelkarry* barrow = nullptr;
  GameObject* holder = nullptr;
};

TEST(DeliveryBarrow, HitchesBehindTheRearWheelAfterATenthOfASecond) {
  DeliveryRun run;
  ASSERT_TRUE(run.car && run.barrow && run.holder);
  ASSERT_GE(run.packetsLeft(), kBarrowPackets);
  for (int i = 0; i < run.packetsLeft(); ++i) {
    GameObject& p = *run.holder->child(i);
    EXPECT_NE(p.getComponent<paketti>(), nullptr);
    EXPECT_NE(p.getComponent<SpriteRenderer>(), nullptr);
    EXPECT_NE(p.getComponent<AudioSourceComponent>(), nullptr);
    ASSERT_GE(p.childCount(), 2);
    EXPECT_NE(p.child(1)->getComponent<ParticleSystem>(), nullptr);
    EXPECT_EQ(p.getComponent<Rigidbody2D>(), nullptr) << "a packet in the barrow has no body of its own";
  }

  const float started = run.now();
  while (run.barrow->ready == 0 && run.now() - started < 0.5f) run.steps(1);
  EXPECT_NEAR(run.now() - started, 0.1f, 0.021f);
  EXPECT_EQ(run.barrow->mopo.get(), run.bike);
  EXPECT_EQ(run.barrow->takarengas.get(), run.car->takarengas.get());
  ASSERT_TRUE(run.barrow->jointtii);
  EXPECT_TRUE(run.barrow->jointtii->isConnected());
  EXPECT_EQ(run.barrow->jointtii->connectedBody(), run.bike->getComponent<Rigidbody2D>());
  const Vec3 gap = run.barrowObject->position() - run.car->takarengas->position();
  EXPECT_NEAR(gap.x, -2.f, 0.1f);
  EXPECT_NEAR(gap.y, 0.f, 0.1f);

  // Riding off, the barrow comes along on its hinge and its wheel turns with its speed.
  GameObject& wheelPicture = *run.barrow->myrengas;
  const float wheelAngle = wheelPicture.localEulerAngles().z;
  run.car->SetVerticalInput(1);
  run.steps(150);
  const float barrowSpeed = run.barrow->mybody->velocity().length();
  EXPECT_GT(run.bike->position().x, 3.f);
  EXPECT_NEAR(run.barrow->myspeed, barrowSpeed * 10, 1.f);
  EXPECT_GT(run.barrow->myspeed, 20.f);
  EXPECT_NE(wheelPicture.localEulerAngles().z, wheelAngle);
  // Each frame the wheel turns clockwise by a tenth of the speed figure.
  const float before = wheelPicture.localEulerAngles().z;
  run.steps(1);
  float turned = wheelPicture.localEulerAngles().z - before;
  if (turned > 180) turned -= 360;
  if (turned < -180) turned += 360;
  EXPECT_NEAR(turned, -0.1f * run.barrow->myspeed, 0.01f);
  const float towed = run.bike->position().x - run.barrowObject->position().x;
  EXPECT_GT(towed, 1.5f);
  EXPECT_LT(towed, 4.f);
  EXPECT_FALSE(run.car->_isFliped);
}

TEST(DeliveryBarrow, TheNameLabelFollowsTheBikeWithThePlayersName) {
  DeliveryRun run;
  GameObject* label = run.scene().find(Name("playernamefolloow"));
  ASSERT_NE(label, nullptr);
  auto* follow = label->getComponent<seuraamopoa>();
  ASSERT_NE(follow, nullptr);
  EXPECT_EQ(follow->isname, 1);
  run.steps(5);
  EXPECT_EQ(follow->mopo.get(), run.bike);
  ASSERT_GE(label->childCount(), 1);
  auto* text = label->child(0)->getComponent<TextMesh>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text, "Pekka");
  EXPECT_GT(label->position().y, run.bike->position().y);
}

TEST(DeliveryPackets, ArmAfterOnePointTwoSecondsAndIgnoreEarlierLandings) {
  DeliveryRun run;
  const float started = run.now();
  const int packets = run.packetsLeft();
  auto ride = [&](float until) {
    while (run.now() - started < until) run.steps(1);
  };
  ride(0.15f);
  EXPECT_FALSE(run.car->pakettiparent);
  ride(0.25f);
  EXPECT_EQ(run.car->pakettiparent.get(), run.holder);
  ride(1.15f);
  EXPECT_EQ(run.car->ready, 0);
  run.frontLanding(4.f);
  EXPECT_EQ(run.car->tomahdykset, 0);
  EXPECT_EQ(run.packetsLeft(), packets);
  ride(1.25f);
  EXPECT_EQ(run.car->ready, 1);
  run.frontLanding(4.f);
  EXPECT_EQ(run.car->tomahdykset, 1);
  EXPECT_EQ(run.packetsLeft(), packets - 1);
}

struct LandingSeries {
  const char* name;
  std::vector<int> gaps;  // physics steps before each hard landing after the first
  float upSpeed;
  int points;
  int thrown;
};

class DeliveryCoolDown : public ::testing::TestWithParam<LandingSeries> {};

// Each throw starts a cool-down of 51 physics steps; landings inside it, and the other contact points
// of the same landing, throw nothing. A landing at 2 m/s upward or less is no hard landing at all.
TEST_P(DeliveryCoolDown, ThrowsOnePacketPerCoolDown) {
  const LandingSeries& c = GetParam();
  DeliveryRun run;
  run.arm();
  const int packets = run.packetsLeft();
  run.frontLanding(c.upSpeed, c.points);
  for (int gap : c.gaps) {
    run.steps(gap);
    run.frontLanding(c.upSpeed, c.points);
  }
  EXPECT_EQ(run.car->tomahdykset, c.thrown);
  EXPECT_EQ(run.packetsLeft(), packets - c.thrown);
  // Up to three losses the run goes on.
  run.steps(100);
  EXPECT_FALSE(run.car->_isFliped);
  EXPECT_EQ(run.car->elossa, 1);
}

INSTANTIATE_TEST_SUITE_P(
    DeliveryLandings, DeliveryCoolDown,
    ::testing::Values(LandingSeries{"OneLandingTwoPoints", {}, 4.f, 2, 1},
                      LandingSeries{"ThirtyStepsApart", {30}, 4.f, 1, 1},
                      LandingSeries{"FiftyStepsApart", {kCoolDownSteps - 1}, 4.f, 1, 1},
                      LandingSeries{"FiftyOneStepsApart", {kCoolDownSteps}, 4.f, 2, 2},
                      LandingSeries{"ThreeSpacedLandings", {60, 60}, 4.f, 1, 3},
                      LandingSeries{"SoftLandings", {60, 60}, 2.f, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeliveryPackets, TheFourthLossCrashesTheRunOneSecondLater) {
  DeliveryRun run;
  run.arm();
  for (int i = 0; i < 4; ++i) {
    if (i > 0) run.steps(kCoolDownSteps);
    run.frontLanding(4.f);
  }
  EXPECT_EQ(run.car->tomahdykset, 4);
  EXPECT_EQ(run.car->ready, 0);
  const float lost = run.now();

  // More hard landings in that second throw nothing more.
  run.steps(kCoolDownSteps);
  run.frontLanding(4.f);
  EXPECT_EQ(run.car->tomahdykset, 4);

  while (!run.car->_isFliped && run.now() - lost < 2.f) run.steps(1);
  EXPECT_NEAR(run.now() - lost, 1.f, 0.021f);
  run.steps(1);
  EXPECT_EQ(run.car->elossa, 0) << "the crash ends the run";
}

TEST(DeliveryPackets, AThrownPacketBumpsOnItsWayDownAndFadesOutIn91Steps) {
  DeliveryRun run;
  run.arm();
  GameObject* first = run.holder->child(0);
  GameObject* second = run.holder->child(1);
  Ref<GameObject> packet = first;
  auto* box = first->getComponent<paketti>();
  auto* picture = first->getComponent<SpriteRenderer>();
  auto* bumpSound = first->getComponent<AudioSourceComponent>();
  auto* bumpDust = first->child(1)->getComponent<ParticleSystem>();

  run.frontLanding(4.f);
  EXPECT_EQ(box->otti, 1);
  EXPECT_EQ(first->parent(), nullptr) << "falls free of the barrow";
  EXPECT_NE(first->getComponent<Rigidbody2D>(), nullptr);
  EXPECT_NE(first->getComponent<BoxCollider2D>(), nullptr);
  EXPECT_EQ(run.holder->child(0), second) << "the next packet is the next to go";
  EXPECT_EQ(second->getComponent<paketti>()->otti, 0);

  bool bumped = false;
  for (int step = 1; step <= 90; ++step) {
    run.steps(1);
    bumped = bumped || bumpSound->isPlaying() || bumpDust->isPlaying();
  }
  ASSERT_TRUE(packet) << "still fading after 90 steps";
  EXPECT_NEAR(box->aarvo, 0.1f, 1e-4f);
  EXPECT_EQ(picture->color, (Color{1, 1, 1, box->aarvo}));
  EXPECT_TRUE(bumped) << "the packet hit something on its way down";
  run.steps(1);
  EXPECT_FALSE(packet) << "removed after 91 steps";
}

}  // namespace
}  // namespace mopo
