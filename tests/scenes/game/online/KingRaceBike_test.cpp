// The rider's bike in an online race: attempts, the room record and its flag, the return to the start,
// the crown on the own device, the victory and another rider's win. The bike is this device's own
// (its networked view is mine); other riders' bikes and flags are objects whose views belong to other
// actors.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/net/rooms/NetworkedView.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Text.h"
#include "game/online/verkkotiedot.h"
#include "game/profile/ProfileKeys.h"
#include "game/ride/MobileCarController.h"
#include "tests/scenes/game/ride/RidingTestScene.h"

namespace mopo {
namespace {

using net::rooms::NetworkedView;
using net::rooms::RpcCall;

constexpr std::uint32_t kMe = 1;

class KingRaceBikeTest : public ::testing::Test {
 protected:
  KingRaceBikeTest()
      : ride({.gravity = false,
              .dressFirst =
                  [this](GameObject& bike) {
                    bike.addComponent<NetworkedView>().bind(nullptr, 10, kMe, true, "mopo0");
                    stream = &bike.addComponent<verkkotiedot>();
                    // A helmet for the crown to change.
                    GameObject& driver = bike.scene().createObject("Driver", &bike);
                    GameObject& head = bike.scene().createObject("Head", &driver);
                    head.addComponent<SpriteRenderer>("rider_helmet");
                  },
              .sceneIndex = 3}) {
    ride.profile().setInt(keys::maa, 9999);
    ride.profile().setString(keys::myname, "Sami");
    ride.profile().setInt(keys::coins, 100);
    ride.load();
    Scene& s = ride.scene();
    GameObject& start = s.createObject("alkupaikka");
    start.setPosition({-5, 2, 0});
    ownFlag = &flag(kMe, 0);
    ride.car->kultainenpotta = "rider_helmet_gold";
    ride.car->normipotta = "rider_helmet";
    // The own flag is found a second after the start.
    ride.steps(51);
  }

  // A record flag of an actor at x.
  GameObject& flag(std::uint32_t actor, float x) {
    GameObject& f = ride.scene().createObject("omalippu");
    f.setTag("onlinelippu");
    f.setPosition({x, 0, 0});
    f.addComponent<NetworkedView>().bind(nullptr, 100 + actor, actor, actor == kMe, "omalippu");
    ride.scene().createObject("name", &f).addComponent<TextMesh>();
    return f;
  }
  // Another rider's bike, counting the winner's calls that reach it.
  GameObject& otherBike(std::uint32_t actor) {
    GameObject& b = ride.scene().createObject("mopo" + std::to_string(actor));
    b.setTag("Player");
    auto& view = b.addComponent<NetworkedView>();
    view.bind(nullptr, 200 + actor, actor, false, "mopo0");
    view.onRpc("kerrotulos", [this, actor](const RpcCall& c) { calls.push_back({actor, c.text(0)}); });
    return b;
  }
  // Ends the wheelie in progress of the given length: the front wheel comes down.
  void endWheelie(float length, float banked = 0) {
    ride.car->mytimescore = banked;
    ride.car->mytime = length;
    ride.car->eturengasoliylhaal = 1;
    ride.touch(1, 1);
    ride.steps(1);
  }
  std::vector<std::string> notices(const std::string& path) {
    std::vector<std::string> out;
    for (const auto& c : ride.canvas->children())
      if (c->name() == path && !c->removed()) {
        auto* t = c->getComponentInChildren<ui::Text>(true);
        out.push_back(t ? t->text : std::string());
      }
    return out;
  }
  std::string helmet() {
    return ride.bike->findChild(Name("Driver"))->findChild(Name("Head"))->getComponent<SpriteRenderer>()->pictureName();
  }

  test::RidingTestScene ride;
  verkkotiedot* stream = nullptr;
  GameObject* ownFlag = nullptr;
  std::vector<std::pair<std::uint32_t, std::string>> calls;
};

TEST_F(KingRaceBikeTest, OnlyAWheelieLongerThanTenEndsTheAttempt) {
  ride.bike->setPosition({30, 1, 0});
  endWheelie(10.f);
  EXPECT_EQ(ride.car->elossa, 1);
  EXPECT_FLOAT_EQ(ride.car->mytimescore, 10.f);
  EXPECT_FLOAT_EQ(ride.car->roomrecord, 0.f);
  EXPECT_TRUE(notices("coinlappurestart").empty());

  endWheelie(10.5f, 10.f);
  EXPECT_EQ(ride.car->elossa, 0);
  EXPECT_FLOAT_EQ(ride.car->roomrecord, 10.5f);
  EXPECT_FLOAT_EQ(stream->myscore, 10.5f);
  EXPECT_FLOAT_EQ(ownFlag->position().x, ride.bike->position().x);
  EXPECT_FLOAT_EQ(ride.car->mytimescore, 20.5f);
  EXPECT_FLOAT_EQ(ride.car->mytime, 0.f);
  ASSERT_EQ(notices("coinlappurestart").size(), 1u);
  EXPECT_EQ(ride.canvas->findChild(Name("coinlappurestart"))->localPosition(), (Vec3{0, -120, 0}));

  // A second later at the start, held still; a second after that free to ride again.
  ride.steps(51);
  EXPECT_EQ(ride.bike->position(), (Vec3{-5, 2, 0}));
  EXPECT_EQ(ride.body->constraints(), (BodyConstraints2D{true, true, true}));
  EXPECT_EQ(ride.car->elossa, 0);
  ride.steps(51);
  EXPECT_EQ(ride.car->elossa, 1);
  EXPECT_EQ(ride.body->constraints(), BodyConstraints2D{});

  // A shorter attempt leaves the room record and the flag where they are.
  const float flagX = ownFlag->position().x;
  ride.bike->setPosition({60, 1, 0});
  endWheelie(10.2f);
  EXPECT_FLOAT_EQ(ride.car->roomrecord, 10.5f);
  EXPECT_FLOAT_EQ(ownFlag->position().x, flagX);
}

TEST_F(KingRaceBikeTest, CrashEndsTheAttemptWithoutTheVictoryTest) {
  ride.car->mytimescore = 1200;
  ride.car->_isFliped = true;
  ride.steps(1);
  EXPECT_EQ(ride.car->elossa, 0);
  EXPECT_FLOAT_EQ(ride.car->mytimescore, 1200.f);
  EXPECT_EQ(ride.profile().getInt(keys::coins), 100);
  EXPECT_TRUE(notices("coinlappunewking").empty());
  // The crash flag is cleared at the start.
  ride.steps(51);
  EXPECT_FALSE(ride.car->_isFliped);
}

TEST_F(KingRaceBikeTest, VictoryPaysTwoThousandAndTheTotalAndTellsEveryOtherRiderOnce) {
  otherBike(2);
  otherBike(3);
  // A total of exactly 1000 does not win.
  endWheelie(11.f, 989.f);
  EXPECT_EQ(ride.profile().getInt(keys::coins), 100);
  EXPECT_TRUE(calls.empty());
  ride.steps(102);

  endWheelie(12.f, 1000.f);  // 1012 in all
  EXPECT_EQ(ride.profile().getInt(keys::coins), 100 + 2000 + 3036);
  EXPECT_EQ(ride.car->coins, 100 + 2000 + 3036);
  EXPECT_FLOAT_EQ(ride.car->mytime, 0.f);
  EXPECT_FLOAT_EQ(ride.car->mytimescore, 0.f);
  const std::vector<std::pair<std::uint32_t, std::string>> expected = {{2, "Sami"}, {3, "Sami"}};
  EXPECT_EQ(calls, expected);
  const auto shown = notices("coinlappunewking");
  EXPECT_NE(std::find(shown.begin(), shown.end(), "Victory...!\n+2 000 coins\n"), shown.end());
}

TEST_F(KingRaceBikeTest, AnotherRidersWinActsOnlyOnTheOwnBike) {
  ride.car->mytimescore = 400;
  ride.car->mytime = 5;
  ride.car->kerrotulos("Aino");
  EXPECT_EQ(ride.profile().getInt(keys::coins), 100 + 1215);
  EXPECT_FLOAT_EQ(ride.car->mytimescore, 0.f);
  EXPECT_FLOAT_EQ(ride.car->mytime, 0.f);
  EXPECT_EQ(notices("coinlappunewking"), (std::vector<std::string>{"Aino Won...!\n"}));
  EXPECT_EQ(ride.canvas->findChild(Name("coinlappunewking"))->localPosition(), (Vec3{0, -100, 0}));

  // The same call on a copy of that rider's bike here does nothing.
  GameObject& copy = otherBike(2);
  auto& copyCar = copy.addComponent<MobileCarController>();
  ride.steps(1);
  copyCar.mytimescore = 50;
  copyCar.kerrotulos("Aino");
  EXPECT_FLOAT_EQ(copyCar.mytimescore, 50.f);
  EXPECT_EQ(notices("coinlappunewking").size(), 1u);
}

TEST_F(KingRaceBikeTest, CrownPassesAtCrownChecksAndTheStreamTellsTheOthers) {
  // Alone with the flag right of 0: king at the first check.
  ownFlag->setPosition({20, 0, 0});
  ride.car->etsikingi();
  EXPECT_EQ(ride.car->oonkokingi, 1);
  EXPECT_EQ(stream->oonkokingi, 1);
  EXPECT_EQ(helmet(), "rider_helmet_gold");
  EXPECT_EQ(notices("coinlappunewking"), (std::vector<std::string>{"New King\nSami"}));
  EXPECT_EQ(ride.canvas->findChild(Name("kinganimation"))->localPosition(), (Vec3{0, -100, 0}));
  ride.car->etsikingi();  // still king: no second notice
  EXPECT_EQ(notices("coinlappunewking").size(), 1u);

  // Another flag further right: the own device drops the crown at the next own check, the stream
  // keeps claiming it until a claimant's record comes.
  GameObject& theirs = flag(2, 25);
  ride.car->etsikingi();
  EXPECT_EQ(ride.car->oonkokingi, 0);
  EXPECT_EQ(helmet(), "rider_helmet");
  EXPECT_EQ(stream->oonkokingi, 1);
  EXPECT_EQ(notices("coinlappunewking").size(), 1u);

  ride.car->oonkokingi = 1;  // as another device may still count it
  ride.car->kerrouuskunkku("Aino");
  EXPECT_EQ(stream->oonkokingi, 0);
  EXPECT_EQ(ride.car->oonkokingi, 0);
  const auto shown = notices("coinlappunewking");
  EXPECT_EQ(shown.back(), "Crown lost to\nAino");

  // The best other flag is never lowered: level with 25 is not enough even when that flag is gone.
  theirs.destroy();
  ride.steps(1);
  ownFlag->setPosition({25, 0, 0});
  ride.car->etsikingi();
  EXPECT_EQ(ride.car->oonkokingi, 0);
  EXPECT_FLOAT_EQ(ride.car->vastuskingix, 25.f);
}

}  // namespace
}  // namespace mopo
