#include "game/ride/kolikko.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/AudioSourceComponent.h"
#include "engine/render/Camera.h"
#include "tests/scenes/game/ride/RideTestScene.h"
#include "scenes/sounds/GameSounds.h"

namespace mopo {
namespace {

class CoinTest : public ::testing::Test {
 protected:
  kolikko& coin(Vec3 at, float scale = 0.5f) {
    GameObject& o = world.object("coin", at);
    o.setTag("coin");
    o.setLocalScale({scale, scale, scale});
    o.addComponent<CircleCollider2D>(0.5f).setTrigger(true);
    auto& src = o.addComponent<AudioSourceComponent>();
    src.setClip(&world.clip(sounds::kCoin1));
    auto& k = o.addComponent<kolikko>();
    k.coinsound2 = &world.clip(sounds::kCoin2);
    k.coinsound3 = &world.clip(sounds::kCoin3);
    return k;
  }
  float bob() {
    const float t = static_cast<float>(world.runtime.engine().time().time);
    return pingPong(t * -0.5f, 1.1f);
  }

  test::RideTestScene world;
};

TEST_F(CoinTest, WaitingCoinBobsAboveItsRestingHeightOnGameTime) {
  kolikko& k = coin({4, 2, 0});
  for (int n : {1, 37, 60, 111}) {
    world.steps(n);
    SCOPED_TRACE(world.engine().time().time);
    EXPECT_FLOAT_EQ(k.yarvo, 2.f);
    EXPECT_NEAR(k.gameObject().localPosition().y, 2.f + bob(), 1e-5f);
    EXPECT_FLOAT_EQ(k.gameObject().localPosition().x, 4.f);
  }
  EXPECT_EQ(k.otti, 0);
  EXPECT_FLOAT_EQ(k.mytimer, 0.f);
}

// Collected: it stops bobbing, flies (-0.1, 0.2) a step, shrinks 0.01 a step down to 0.1 and is gone
// in the 201st step.
TEST_F(CoinTest, CollectedCoinFliesShrinksAndGoesInThe201stStep) {
  kolikko& k = coin({4, 2, 0}, 0.5f);
  world.steps(1);
  GameObject& o = k.gameObject();
  const Vec3 from = o.localPosition();
  Ref<GameObject> alive(&o);
  ASSERT_TRUE(o.send("koski"));
  EXPECT_EQ(k.otti, 1);

  world.steps(20);
  EXPECT_FLOAT_EQ(k.mytimer, 20.f);
  EXPECT_NEAR(o.localPosition().x, from.x - 2.f, 1e-4f);
  EXPECT_NEAR(o.localPosition().y, from.y + 4.f, 1e-4f);
  EXPECT_NEAR(o.localScale().x, 0.3f, 1e-5f);

  world.steps(60);
  const float x = o.localScale().x;
  EXPECT_LE(x, 0.1f);
  EXPECT_GT(x, 0.089f);
  world.steps(40);
  EXPECT_FLOAT_EQ(o.localScale().x, x) << "shrinking stops at 0.1";

  world.steps(80);  // 200 steps since collection
  ASSERT_TRUE(alive);
  world.steps(1);
  EXPECT_FALSE(alive);
}

// Each collection plays exactly one of the three sounds: the coin's own clip or one of the two others
// once; over a dozen coins all kinds turn up.
TEST_F(CoinTest, CollectionPlaysOneOfThreeSounds) {
  std::vector<kolikko*> coins;
  for (int i = 0; i < 12; ++i) coins.push_back(&coin({static_cast<float>(i), 2, 0}));
  world.steps(1);
  int own = 0, others = 0;
  for (kolikko* k : coins) {
    k->koski();
    auto* src = k->gameObject().getComponent<AudioSourceComponent>();
    EXPECT_NE(src->isPlaying(), src->isPlayingOneShot());
    own += src->isPlaying();
    others += src->isPlayingOneShot();
  }
  EXPECT_GT(own, 0);
  EXPECT_GT(others, 0);
  EXPECT_EQ(own + others, 12);
}

// Hears the triggers its object's body meets.
class TriggerProbe : public Component {
  MOPO_COMPONENT(TriggerProbe)
 public:
  int enters = 0;
  void onTriggerEnter(Collider2D&) override { ++enters; }
};

const TypeInfo& TriggerProbe::staticType() {
  static const TypeInfo t = TypeBuilder<TriggerProbe>("TriggerProbe").build();
  return t;
}

// A coin that bobbed for hundreds of steps far from every body and out of view is met where it bobs
// at the very step a body comes to it, and not where it rested when Box2D last had its pose; also
// after its parent moved while it waited.
TEST_F(CoinTest, CoinReachedAfterALongWaitIsMetWhereItBobsNow) {
  world.object("camera", {-50, 2, 0}).addComponent<Camera>();  // looking at where the balls wait
  for (float shift : {0.f, 3.f}) {
    SCOPED_TRACE(shift);
    GameObject& track = world.object("track", {100, 0, 0});
    GameObject& o = world.object("coin", {104, 2, 0}, &track);
    o.setLocalScale({0.5f, 0.5f, 0.5f});  // radius 0.25
    o.addComponent<CircleCollider2D>(0.5f).setTrigger(true);
    o.addComponent<kolikko>();
    auto ball = [&] {
      GameObject& b = world.object("ball", {-50, 2, 0});
      b.addComponent<Rigidbody2D>().setGravityScale(0);
      b.addComponent<CircleCollider2D>(0.1f);
      return &b.addComponent<TriggerProbe>();
    };
    TriggerProbe* now = ball();
    TriggerProbe* rested = ball();
    world.steps(300);
    track.setPosition({100 + shift, 0, 0});
    // On to a step where the coin bobs well above where it rested.
    const float dt = world.engine().time().fixedDeltaTime;
    auto bobNext = [&] { return pingPong(static_cast<float>(world.engine().time().time + dt) * -0.5f, 1.1f); };
    for (int i = 0; i < 200 && bobNext() < 0.9f; ++i) world.steps(1);
    ASSERT_GE(bobNext(), 0.9f);

    const float x = 104 + shift;
    now->gameObject().setPosition({x, 2 + bobNext(), 0});
    rested->gameObject().setPosition({x, 2, 0});
    world.steps(1);
    EXPECT_EQ(now->enters, 1) << "met where it is";
    EXPECT_EQ(rested->enters, 0) << "nothing is left where it rested";
    track.destroy();
    now->gameObject().destroy();
    rested->gameObject().destroy();
    world.steps(1);
  }
}

// Riders far apart each reach only what is near them; a coin that waited between them, where neither
// came, is still met where it bobs the step one of them comes to it.
TEST_F(CoinTest, CoinBetweenFarRidersIsMetWhereItBobsWhenOneComes) {
  world.object("camera", {-500, 2, 0}).addComponent<Camera>();
  GameObject& o = world.object("coin", {100, 2, 0});
  o.setLocalScale({0.5f, 0.5f, 0.5f});  // radius 0.25
  o.addComponent<CircleCollider2D>(0.5f).setTrigger(true);
  o.addComponent<kolikko>();
  auto ball = [&](float x) {
    GameObject& b = world.object("ball", {x, 2, 0});
    b.addComponent<Rigidbody2D>().setGravityScale(0);
    b.addComponent<CircleCollider2D>(0.1f);
    return &b.addComponent<TriggerProbe>();
  };
  TriggerProbe* left = ball(0);
  TriggerProbe* right = ball(200);
  world.steps(300);
  const float dt = world.engine().time().fixedDeltaTime;
  auto bobNext = [&] { return pingPong(static_cast<float>(world.engine().time().time + dt) * -0.5f, 1.1f); };
  for (int i = 0; i < 200 && bobNext() < 0.9f; ++i) world.steps(1);
  ASSERT_GE(bobNext(), 0.9f);
  left->gameObject().setPosition({100, 2 + bobNext(), 0});
  right->gameObject().setPosition({100, 2, 0});
  world.steps(1);
  EXPECT_EQ(left->enters, 1) << "met where it is";
  EXPECT_EQ(right->enters, 0) << "nothing is left where it rested";
}

// A rider gone to rest beside a waiting coin is no reach of anything while it sleeps; pushed off
// toward the coin after a long rest, it meets it once, wherever the coin bobs then.
TEST_F(CoinTest, RiderWokenBesideACoinMeetsItOnce) {
  world.object("camera", {-500, 2, 0}).addComponent<Camera>();
  GameObject& o = world.object("coin", {100, 2, 0});
  o.setLocalScale({0.5f, 0.5f, 0.5f});  // radius 0.25, bobbing between heights 2 and 3.1
  o.addComponent<CircleCollider2D>(0.5f).setTrigger(true);
  o.addComponent<kolikko>();
  GameObject& b = world.object("ball", {101.5f, 2.55f, 0});  // 0.25 short of the coin's path
  auto& body = b.addComponent<Rigidbody2D>();
  body.setGravityScale(0);
  b.addComponent<CircleCollider2D>(1.f);
  TriggerProbe* ball = &b.addComponent<TriggerProbe>();
  world.steps(300);
  ASSERT_FALSE(body.isAwake());
  EXPECT_EQ(ball->enters, 0);
  body.setVelocity({-2, 0});
  world.steps(30);
  EXPECT_EQ(ball->enters, 1);
}

// Collected out of view, where it skipped its moves, a coin flies off from where it bobbed in its last
// step.
TEST_F(CoinTest, CoinCollectedOutOfViewFliesFromWhereItBobs) {
  world.object("camera", {-50, 2, 0}).addComponent<Camera>();
  kolikko& k = coin({4, 2, 0});
  world.steps(137);
  k.koski();
  const float y = k.gameObject().localPosition().y;
  EXPECT_NEAR(y, 2.f + bob(), 1e-5f);
  world.steps(1);
  EXPECT_NEAR(k.gameObject().localPosition().y, y + 0.2f, 1e-4f) << "and flies on from there";
}

// Out of view and waiting for Box2D, a coin has nothing to do in its steps; it must still bob in the
// very step the view comes near, and one switched off or removed meanwhile must be let go of: the
// switched-off one stands still until it is on again, then bobs like the others.
TEST_F(CoinTest, CoinOutOfViewBobsAgainTheStepTheViewComesNear) {
  GameObject& camera = world.object("camera", {-50, 2, 0});
  camera.addComponent<Camera>();
  kolikko& seen = coin({4, 2, 0});
  kolikko& off = coin({6, 2, 0});
  kolikko& gone = coin({8, 2, 0});
  kolikko& beyond = coin({400, 2, 0});  // still out of view at the end
  world.steps(150);
  const float restedAt = seen.gameObject().localPosition().y;
  off.enabled = false;
  gone.gameObject().destroy();
  world.steps(61);
  camera.setPosition({4, 2, 0});
  world.steps(1);
  EXPECT_NE(seen.gameObject().localPosition().y, restedAt);
  EXPECT_NEAR(seen.gameObject().localPosition().y, 2.f + bob(), 1e-5f) << "bobs in the step the view came near";
  const float offAt = off.gameObject().localPosition().y;
  world.steps(5);
  EXPECT_EQ(off.gameObject().localPosition().y, offAt) << "no steps while switched off";
  off.enabled = true;
  world.steps(1);
  EXPECT_NEAR(off.gameObject().localPosition().y, 2.f + bob(), 1e-5f);
  EXPECT_NEAR(seen.gameObject().localPosition().y, 2.f + bob(), 1e-5f);
  // Collected where it rests unseen: it flies off from where it bobs now.
  beyond.koski();
  EXPECT_NEAR(beyond.gameObject().localPosition().y, 2.f + bob(), 1e-5f);
}

// The bike's trigger handler pays by the coin's value class and only for a coin still waiting. The
// controller is idle (its start-up needs the whole riding scene), so its hook is called by hand.
TEST_F(CoinTest, BikePaysFiveOrTenOncePerCoin) {
  MobileCarController& car = world.idleBike();
  struct Case {
    int myarvo, pays;
  };
  float x = 0;
  for (Case c : {Case{100, 5}, Case{250, 10}, Case{0, 10}}) {
    SCOPED_TRACE(c.myarvo);
    kolikko& k = coin({x += 2, 2, 0});
    k.myarvo = c.myarvo;
    world.steps(1);
    car.coins = 7;
    auto* trigger = k.gameObject().getComponent<Collider2D>();
    car.onTriggerEnter(*trigger);
    EXPECT_EQ(k.otti, 1);
    EXPECT_EQ(car.coins, 7 + c.pays);
    car.onTriggerEnter(*trigger);
    EXPECT_EQ(car.coins, 7 + c.pays) << "a collected coin pays once";
  }
}

}  // namespace
}  // namespace mopo
