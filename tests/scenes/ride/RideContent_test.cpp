// The ride's scene content: the fourteen bike templates, the riding test scene and how a bike behaves
// on it, built through the game runtime with real Box2D.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/WheelJoint2D.h"
#include "engine/ui/UiInput.h"
#include "game/profile/ProfileKeys.h"
#include "game/ride/CarDieTrigger.h"
#include "game/ride/MobileCarController.h"
#include "game/ride/kaasupolin.h"
#include "game/ride/rengaskoskee.h"
#include "game/ride/turbosound.h"
#include "game/tracks/etuiskariparent.h"
#include "scenes/GameRuntime.h"
#include "scenes/ride/BikeDefs.h"
#include "scenes/ride/RideScene.h"

namespace mopo {
namespace {

GameObject* childNamed(const GameObject& o, const char* name) { return o.findChild(Name(name)); }

// Only the listed children of `parent` are active.
void expectOnlyActive(const GameObject& parent, std::initializer_list<int> active, const std::string& what) {
  for (int i = 0; i < parent.childCount(); ++i) {
    const bool want = std::find(active.begin(), active.end(), i) != active.end();
    EXPECT_EQ(parent.child(i)->activeSelf(), want) << what << " child " << i;
  }
}

class BikeTemplateTest : public ::testing::TestWithParam<int> {};

TEST_P(BikeTemplateTest, BuildsTheNamedPartsWithOnlyStageZeroShown) {
  const int n = GetParam();
  GameRuntime game;
  game.engine().registerScene(90, "bikes", [](Scene&) {});
  ASSERT_TRUE(game.engine().loadSceneNow(90));
  Scene& scene = *game.engine().scene();
  GameObject* bike = scene.instantiate("mopo" + std::to_string(n), {0, 5, 0});
  ASSERT_NE(bike, nullptr);
  const std::string what = "mopo" + std::to_string(n);

  EXPECT_EQ(bike->tag(), "Player");
  auto* car = bike->getComponent<MobileCarController>();
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(car->moponumero, n);
  EXPECT_GT(car->_fuel, 0.f);
  EXPECT_GT(car->_speed, 0.f);
  EXPECT_GT(car->_rotationSpeed, 0.f);
  ASSERT_TRUE(car->_srcEngine);
  ASSERT_TRUE(car->_impact);
  EXPECT_FALSE(car->mitalikuva2.empty());
  EXPECT_FALSE(car->mitalikuva3.empty());
  // The bike's own rules come with it: the big bikes sound low and bike 7 high, bike 12 has the turbo,
  // and bikes 1, 2 and 4 get the slower chase car.
  EXPECT_EQ(car->enginePitch, n >= 10 ? kLowEnginePitch : n == 7 ? kHighEnginePitch : kNormalEnginePitch);
  EXPECT_EQ(car->turbo, n == 12 ? 1 : 0);
  EXPECT_EQ(car->policeSpeedCut, n == 1 || n == 2 || n == 4 ? 300.f : 100.f);

  // Two sprung, motor-capable wheel joints on the body itself, each wheel with its contact watcher.
  ASSERT_EQ(bike->getComponents<WheelJoint2D>().size(), 2u) << what;
  GameObject* front = childNamed(*bike, "WheelF");
  GameObject* rear = childNamed(*bike, "WhellB");
  ASSERT_TRUE(front && rear) << what;
  EXPECT_EQ(car->eturengas.get(), front);
  EXPECT_EQ(car->takarengas.get(), rear);
  ASSERT_NE(front->getComponent<rengaskoskee>(), nullptr);
  ASSERT_NE(rear->getComponent<rengaskoskee>(), nullptr);
  EXPECT_EQ(front->getComponent<rengaskoskee>()->isfrontwheel, 1);
  EXPECT_EQ(rear->getComponent<rengaskoskee>()->isfrontwheel, 0);
  for (WheelJoint2D* j : bike->getComponents<WheelJoint2D>()) {
    EXPECT_GT(j->motor().maxMotorTorque, 0.f);
    EXPECT_GT(j->suspension().frequency, 0.f);
  }

  // The stage alternatives, stage 0 only.
  ASSERT_EQ(front->childCount(), 15) << what;
  ASSERT_EQ(rear->childCount(), 10) << what;
  expectOnlyActive(*front, {0, 5, 10}, what + " WheelF");
  expectOnlyActive(*rear, {0, 5}, what + " WhellB");
  GameObject* pipes = childNamed(*bike, "putkiparent");
  ASSERT_TRUE(pipes);
  ASSERT_EQ(pipes->childCount(), 5);
  expectOnlyActive(*pipes, {0}, what + " putkiparent");
  GameObject* fork = childNamed(*bike, "etuiskariparent");
  ASSERT_TRUE(fork);
  ASSERT_EQ(fork->childCount(), 6);
  expectOnlyActive(*fork, {0, 1}, what + " etuiskariparent");
  ASSERT_NE(fork->getComponent<etuiskariparent>(), nullptr) << what;
  EXPECT_EQ(fork->getComponent<etuiskariparent>()->eturengas.get(), front) << what;

  // The rider sways on its own bodies; the crash sensor drives this bike.
  GameObject* driver = childNamed(*bike, "Driver");
  ASSERT_TRUE(driver);
  EXPECT_NE(driver->getComponent<Rigidbody2D>(), nullptr);
  GameObject* head = childNamed(*driver, "Head");
  ASSERT_TRUE(head);
  EXPECT_NE(head->getComponent<Rigidbody2D>(), nullptr);
  GameObject* die = childNamed(*bike, "DieCollider");
  ASSERT_TRUE(die);
  ASSERT_NE(die->getComponent<CarDieTrigger>(), nullptr);
  EXPECT_EQ(die->getComponent<CarDieTrigger>()->_carM.get(), car);
  EXPECT_NE(childNamed(*bike, "EngineSound"), nullptr);
  EXPECT_EQ(childNamed(*bike, "turboaani") != nullptr, n == 12);
  if (n == 12) {
    EXPECT_NE(childNamed(*bike, "turboaani")->getComponent<turbosound>(), nullptr);
  }

  // Child 0: the hidden chat bubble with its world text.
  GameObject* bubble = bike->child(0);
  EXPECT_FALSE(bubble->activeSelf());
  ASSERT_GE(bubble->childCount(), 1);
  EXPECT_NE(bubble->child(0)->getComponent(Name("TextMesh")), nullptr);
}

INSTANTIATE_TEST_SUITE_P(AllBikes, BikeTemplateTest, ::testing::Range(0, kBikeCount));

// ---- the riding test scene -------------------------------------------------------------------------

class RideSceneTest : public ::testing::Test {
 protected:
  void load(int bikeNumber = 0) {
    game.profile().setInt(keys::mopo, bikeNumber);
    // The bike sets itself up for riding in scene 1 only, so the test track stands in for it there.
    game.engine().registerScene(kRideSceneIndex, "ridetest", buildRideTestScene);
    ASSERT_TRUE(game.engine().loadSceneNow(kRideSceneIndex));
    scene = game.engine().scene();
    bike = scene->find(Name("mopo"));
    ASSERT_NE(bike, nullptr);
    car = bike->getComponent<MobileCarController>();
    front = scene->find(Name("WheelF"))->getComponent<rengaskoskee>();
    rear = scene->find(Name("WhellB"))->getComponent<rengaskoskee>();
  }

  GameRuntime game;
  Scene* scene = nullptr;
  GameObject* bike = nullptr;
  MobileCarController* car = nullptr;
  rengaskoskee* front = nullptr;
  rengaskoskee* rear = nullptr;
};

TEST_F(RideSceneTest, HasEveryObjectTheBikeLooksUpWithItsComponent) {
  EXPECT_TRUE(game.engine().sceneIndex("ridetest").has_value());
  load();
  const std::pair<const char*, const char*> wanted[] = {
      {"coins", "Text"},          {"mitalikuva", "Image"},       {"coinsparent", "Animation"},
      {"sound1", "sound1"},       {"Fuel", "Image"},             {"FuelText", "Text"},
      {"Warning", "Text"},        {"Accelerator", "nappikuva"},  {"Accelerator", "kaasupolin"},
      {"FlipLeft", "nappikuva"},  {"Main Camera", "Camera"},     {"Main Camera", "CameraMove"},
      {"Rays", "ParticleSystem"}, {"Rays", "seuraamopoa"},       {"takaliikkuja", "takatausta"},
      {"takaliikkuja2", "takatausta"}, {"etuliikkuja", "takatausta"}, {"etuliikkuja2", "takatausta"},
      {"Canvas", "Canvas"},       {"mitalikuva", "Animation"},
  };
  for (const auto& [name, component] : wanted) {
    GameObject* o = scene->find(Name(name));
    ASSERT_NE(o, nullptr) << name;
    EXPECT_NE(o->getComponent(Name(component)), nullptr) << name << " has no " << component;
  }
  // The track: ground, both coin values, both gate kinds, a canister and the finish.
  EXPECT_NE(scene->findWithTag(Name("Ground")), nullptr);
  EXPECT_NE(scene->findWithTag(Name("maali")), nullptr);
  EXPECT_NE(scene->find(Name("Canister")), nullptr);
  EXPECT_GE(scene->findAllWithTag(Name("porttiosa2")).size(), 2u);
  EXPECT_GE(scene->findAllWithTag(Name("coin")).size(), 20u);
  for (const char* label : {"coinlappunewrecord", "coinlappuflip", "coinlappurestart", "coinlappunewking"})
    EXPECT_NE(game.engine().findTemplate(label), nullptr) << label;

  // The bike's start found them all.
  game.frames(2);
  EXPECT_TRUE(car->coinstext);
  EXPECT_TRUE(car->_fuelImage);
  EXPECT_TRUE(car->_warningFlipText);
  EXPECT_TRUE(car->rays);
  EXPECT_EQ(car->_wheels.size(), 2u);
}

TEST_F(RideSceneTest, TheThrottlePedalsPressAndReleaseReachItsHolderAndTheBike) {
  load();
  game.frames(2);
  GameObject* gas = scene->find(Name("Accelerator"));
  ASSERT_NE(gas, nullptr);
  const kaasupolin* holder = gas->getComponent<kaasupolin>();
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->mopoa.get(), bike);
  ASSERT_TRUE(game.uiInput().pressElement(*gas));
  EXPECT_EQ(holder->kaasuon, 1);
  EXPECT_FLOAT_EQ(car->_input.x, 1.f);
  game.uiInput().releaseElement(*gas);
  EXPECT_EQ(holder->kaasuon, 0);
  EXPECT_FLOAT_EQ(car->_input.x, 0.f);
}

// Physics sanity for every bike: at rest on the flat both wheels touch and the body stays level;
// holding the throttle lifts the front wheel within about half a second.
class RideFeelTest : public RideSceneTest, public ::testing::WithParamInterface<int> {};

TEST_P(RideFeelTest, RestsOnBothWheelsAndThrottleLiftsTheFront) {
  load(GetParam());
  game.frames(90);
  EXPECT_EQ(front->koskee, 1);
  EXPECT_EQ(rear->koskee, 1);
  const float angle = bike->rotationZ();
  EXPECT_TRUE(angle < 3.f || angle > 357.f) << angle;
  EXPECT_FALSE(car->_isFliped);

  GameObject* gas = scene->find(Name("Accelerator"));
  ASSERT_TRUE(game.uiInput().pressElement(*gas));
  float liftedAt = -1;
  const float pressedAt = game.engine().time().time;
  for (int f = 0; f < 60 && liftedAt < 0; ++f) {
    game.frames(1);
    if (front->koskee == 0 && rear->koskee == 1) liftedAt = game.engine().time().time - pressedAt;
  }
  EXPECT_GT(liftedAt, 0.f) << "the front never came up";
  EXPECT_LT(liftedAt, 0.65f) << "the front came up only after " << liftedAt << " s";
  game.uiInput().releaseElement(*gas);
  // Let go and the front comes back down without a crash.
  game.frames(120);
  EXPECT_EQ(front->koskee, 1);
  EXPECT_FALSE(car->_isFliped);
}

INSTANTIATE_TEST_SUITE_P(AllBikes, RideFeelTest, ::testing::Range(0, kBikeCount));

}  // namespace
}  // namespace mopo
