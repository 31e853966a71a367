/*
 * Checks what happens when a rider's body slides into a fuel canister: the fuel goes over within
 * limits, the sound and clip play, and the canister disappears when the clip is over. The fixture
 * places the canister first, then a gravity-free rider that moves only by the speed it is given,
 * and the tests run physics steps until the two should have met.
 */
#include "game/ride/Canister.h"

#include <gtest/gtest.h>

#include "engine/audio/AudioSourceComponent.h"
#include "engine/fx/Animation.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/scenes/game/ride/RideTestScene.h"
#include "scenes/sounds/GameSounds.h"

namespace mopo {
namespace {

class CanisterTest : public ::testing::Test {
 protected:
  // A canister at x = 3 and a rider body at x = 0 sliding right into it.
  Canister& canister(float fuel) {
    GameObject& o = world.object("canister", {3, 1, 0});
    o.addComponent<SpriteRenderer>("fuel");
    o.addComponent<BoxCollider2D>(Vec2{0.6f, 0.8f}).setTrigger(true);
    o.addComponent<AudioSourceComponent>();
    o.addComponent<Animation>().addClip(AnimationClip::fade("vanish", 0.5f, 1.f, 0.f));
    auto& c = o.addComponent<Canister>();
    c._fuel = fuel;
    c._destroyAnimationName = "vanish";
    c._pickUpSound = &world.clip(sounds::kCashRegister);
    return c;
  }
  MobileCarController& rider(float fuel, const char* tag = "Player", int colliders = 1) {
    MobileCarController& car = world.idleBike({0, 1, 0});
    car._fuel = fuel;
    GameObject& o = car.gameObject();
    o.setTag(tag);
    auto& body = o.addComponent<Rigidbody2D>();
    body.setGravityScale(0);
    for (int i = 0; i < colliders; ++i) o.addComponent<BoxCollider2D>(Vec2{1, 0.5f}, Vec2{0, 0.3f * i});
    world.steps(1);
    // The gap between the boxes is 2.7 - 0.5 = 2.2, which 6 a second covers in about 0.37 s, or 19
    // steps of 0.02 s; the tests' 40 steps leave room.
    body.setVelocity({6, 0});
    return car;
  }

  test::RideTestScene world;
};

TEST_F(CanisterTest, HandsItsFuelOverClampedToZeroToHundred) {
  struct Case {
    float before, fuel, after;
  };
  for (Case c : {Case{80, 30, 100}, Case{20, 30, 50}, Case{50, -70, 0}, Case{100, 0, 100}}) {
    SCOPED_TRACE(testing::Message() << c.before << " + " << c.fuel);
    Canister& can = canister(c.fuel);
    MobileCarController& car = rider(c.before);
    world.steps(40);
    EXPECT_FLOAT_EQ(car._fuel, c.after);
    // Clean up for the next case.
    car.gameObject().destroy();
    // Pickup near step 19 plus 25 steps of clip is step 44, so the canister still exists after 40
    // steps and can be destroyed here.
    can.gameObject().destroy();
    world.steps(1);
  }
}

TEST_F(CanisterTest, PickupPlaysItsSoundAndClipThenVanishes) {
  Canister& can = canister(30);
  MobileCarController& car = rider(10);
  GameObject& o = can.gameObject();
  Ref<GameObject> alive(&o);
  auto* anim = o.getComponent<Animation>();
  auto* src = o.getComponent<AudioSourceComponent>();
  // Stops on the step of the pickup, so the clip time below counts from there.
  for (int i = 0; i < 40 && car._fuel == 10; ++i) world.steps(1);
  ASSERT_FLOAT_EQ(car._fuel, 40);
  EXPECT_TRUE(src->isPlayingOneShot());
  EXPECT_TRUE(anim->isPlaying(Name("vanish")));
  world.steps(20);  // 0.4 s of the 0.5 s clip
  ASSERT_TRUE(alive);
  // Now 28 steps or 0.56 s since the pickup, past the clip's 0.5 s.
  world.steps(8);
  EXPECT_FALSE(alive);
}

TEST_F(CanisterTest, IgnoresAnythingButPlayers) {
  Canister& can = canister(30);
  MobileCarController& car = rider(10, "Untagged");
  Ref<GameObject> alive(&can.gameObject());
  world.steps(60);
  EXPECT_FLOAT_EQ(car._fuel, 10);
  ASSERT_TRUE(alive);
  EXPECT_FALSE(can.gameObject().getComponent<AudioSourceComponent>()->isPlayingOneShot());
}

// A rider body with two colliders enters twice; one canister still pays once.
TEST_F(CanisterTest, PaysOnceToARiderWithSeveralColliders) {
  canister(30);
  MobileCarController& car = rider(10, "Player", 2);
  world.steps(40);
  // A second payment would show as 70.
  EXPECT_FLOAT_EQ(car._fuel, 40);
}

}  // namespace
}  // namespace mopo
