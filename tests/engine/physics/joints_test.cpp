// Wheel and hinge joints on a small cart, through real engine frames.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/FixedJoint2D.h"
#include "engine/physics/HingeJoint2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/WheelJoint2D.h"

namespace mopo {
namespace {

// Switches the cart's motors off from update() when asked, once.
class MotorSwitch : public Component {
  MOPO_COMPONENT(MotorSwitch)
 public:
  bool switchOff = false;
  void update() override {
    if (!switchOff) return;
    switchOff = false;
    for (WheelJoint2D* w : gameObject().getComponents<WheelJoint2D>()) w->setUseMotor(false);
  }
};

const TypeInfo& MotorSwitch::staticType() {
  static const TypeInfo t = TypeBuilder<MotorSwitch>("MotorSwitch").build();
  return t;
}

class JointsTest : public ::testing::Test {
 protected:
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(1.f / 60.f);
  }
  // Flat ground at y = 0 and a cart facing +x: a frame with rear and front wheels on wheel joints.
  void loadCart() {
    engine.registerScene(0, "cart", [this](Scene& s) {
      GameObject& g = s.createObject("ground");
      g.setPosition({0, -0.5f});
      g.addComponent<BoxCollider2D>(Vec2{200, 1});

      chassis = &s.createObject("chassis");
      chassis->setPosition({0, 0.9f});
      chassis->addComponent<Rigidbody2D>();
      chassis->addComponent<BoxCollider2D>(Vec2{2, 0.3f});
      for (float x : {-0.8f, 0.8f}) {
        GameObject& w = s.createObject(x < 0 ? "rear" : "front");
        w.setPosition({x, 0.4f});
        auto& wheel = w.addComponent<Rigidbody2D>();
        w.addComponent<CircleCollider2D>(0.4f).setFriction(1.f);
        auto& joint = chassis->addComponent<WheelJoint2D>();
        joint.setAnchor({x, -0.5f});
        joint.connect(&wheel);
      }
      motorSwitch = &chassis->addComponent<MotorSwitch>();
    });
    engine.loadSceneNow(0);
    wheels = chassis->getComponents<WheelJoint2D>();
  }
  static bool motorOn(const WheelJoint2D& w) { return static_cast<b2WheelJoint*>(w.joint())->IsMotorEnabled(); }

  Engine engine;
  GameObject* chassis = nullptr;
  MotorSwitch* motorSwitch = nullptr;
  std::vector<WheelJoint2D*> wheels;
};

TEST_F(JointsTest, WheelJointsKeepComponentOrderAndConnectAtTheWheels) {
  loadCart();
  ASSERT_EQ(wheels.size(), 2u);
  EXPECT_EQ(wheels[0]->connectedBody()->gameObject().name(), "rear");
  EXPECT_EQ(wheels[1]->connectedBody()->gameObject().name(), "front");
  EXPECT_TRUE(wheels[0]->isConnected());
  EXPECT_NEAR(wheels[0]->connectedAnchor().x, 0, 1e-5) << "taken from where the wheel is";
  EXPECT_NEAR(wheels[0]->connectedAnchor().y, 0, 1e-5);
  EXPECT_EQ(wheels[0]->axis(), Vec2(0, 1));
}

// Components speak degrees per second, Box2D radians per second. The expected radians are written out
// so that a wrong conversion constant shows here, not only as a slower ride.
TEST_F(JointsTest, MotorSpeedReachesBox2DInRadiansAndJointSpeedComesBackInDegrees) {
  struct Case {
    float degrees;
    float radians;
  };
  const Case cases[] = {{90.f, 1.5707964f}, {-720.f, -12.566371f}, {-1500.f, -26.179939f}, {0.f, 0.f}};
  loadCart();
  for (const Case& c : cases) {
    wheels[0]->setMotor({c.degrees, 50});
    EXPECT_FLOAT_EQ(static_cast<b2WheelJoint*>(wheels[0]->joint())->GetMotorSpeed(), c.radians) << c.degrees;
  }

  // A joint built after its motor was written gets the same radians.
  GameObject& w = engine.scene()->createObject("spare");
  w.setPosition({0, 0.4f});
  auto& spareWheel = w.addComponent<Rigidbody2D>();
  w.addComponent<CircleCollider2D>(0.4f);
  auto& spare = chassis->addComponent<WheelJoint2D>();
  spare.setMotor({-720, 50});
  spare.setAnchor({0, -0.5f});
  spare.connect(&spareWheel);
  frames(1);
  ASSERT_NE(spare.joint(), nullptr);
  EXPECT_FLOAT_EQ(static_cast<b2WheelJoint*>(spare.joint())->GetMotorSpeed(), -12.566371f);

  // The joint's speed is read back in degrees.
  for (WheelJoint2D* j : wheels) j->setMotor({-720, 50});
  frames(30);
  for (WheelJoint2D* j : wheels) {
    const float radians = static_cast<b2WheelJoint*>(j->joint())->GetJointAngularSpeed();
    ASSERT_LT(radians, -1.f) << "the wheels never turned";
    EXPECT_FLOAT_EQ(j->jointSpeed(), radians * 57.29578f);
  }
}

TEST_F(JointsTest, NegativeMotorSpeedRollsTheCartForward) {
  loadCart();
  for (WheelJoint2D* w : wheels) w->setMotor({-720, 50});
  frames(120);
  EXPECT_GT(chassis->position().x, 1.f);
  for (WheelJoint2D* w : wheels) {
    EXPECT_LT(w->jointSpeed(), -300.f) << "same sign as the motor speed";
    EXPECT_LT(w->connectedBody()->angularVelocity(), 0.f) << "clockwise";
  }

  // And the other way round.
  loadCart();
  for (WheelJoint2D* w : wheels) w->setMotor({720, 50});
  frames(120);
  EXPECT_LT(chassis->position().x, -1.f);
}

TEST_F(JointsTest, WritingTheMotorSwitchesItOnAndASwitchOffHoldsUntilTheNextWrite) {
  loadCart();
  frames(30);  // settle on the suspension
  for (WheelJoint2D* w : wheels) {
    EXPECT_FALSE(w->useMotor());
    EXPECT_FALSE(motorOn(*w));
  }
  float x0 = chassis->position().x;
  for (WheelJoint2D* w : wheels) w->setMotor({-720, 50});
  EXPECT_TRUE(wheels[0]->useMotor());
  EXPECT_TRUE(motorOn(*wheels[0]));
  frames(60);
  EXPECT_GT(chassis->position().x, x0 + 0.5f);

  motorSwitch->switchOff = true;
  frames(1);
  for (int i = 0; i < 60; ++i) {
    frames(1);
    for (WheelJoint2D* w : wheels) ASSERT_FALSE(motorOn(*w)) << "frame " << i;
  }
  EXPECT_EQ(wheels[0]->motor().motorSpeed, -720) << "the motor settings stay for the next switch-on";

  wheels[0]->setMotor({0, 50});
  EXPECT_TRUE(motorOn(*wheels[0]));
  EXPECT_FALSE(motorOn(*wheels[1]));
}

TEST_F(JointsTest, JointGoesWithItsConnectedBody) {
  loadCart();
  GameObject& front = wheels[1]->connectedBody()->gameObject();
  b2World& world = engine.scene()->physics().world();
  EXPECT_EQ(world.GetJointCount(), 2);
  front.destroy();
  frames(2);
  EXPECT_FALSE(wheels[1]->isConnected());
  EXPECT_EQ(wheels[1]->connectedBody(), nullptr);
  EXPECT_EQ(world.GetJointCount(), 1);
  wheels[1]->setMotor({-100, 10});  // harmless on a broken joint
  wheels[1]->setAnchor({0, 0});
  frames(10);
  EXPECT_EQ(world.GetJointCount(), 1);
}

TEST_F(JointsTest, HingeHoldsLimitsAndReconnectsAtRunTime) {
  HingeJoint2D* hinge = nullptr;
  Rigidbody2D *bar = nullptr, *other = nullptr;
  engine.registerScene(0, "hinge", [&](Scene& s) {
    GameObject& b = s.createObject("bar");
    b.setPosition({1, 0});
    bar = &b.addComponent<Rigidbody2D>();
    b.addComponent<BoxCollider2D>(Vec2{2, 0.1f});
    hinge = &b.addComponent<HingeJoint2D>();
    hinge->setAnchor({-1, 0});
    hinge->setLimits({-30, 30});
    hinge->setUseLimits(true);
    hinge->connect(nullptr);  // to the world, at (0, 0)
    GameObject& o = s.createObject("weight");
    o.setPosition({5, 0});
    other = &o.addComponent<Rigidbody2D>(BodyType2D::Static);
  });
  engine.loadSceneNow(0);
  EXPECT_NEAR(hinge->connectedAnchor().x, 0, 1e-5);
  frames(120);
  // It swings down clockwise onto the limit; the joint angle is the world's (connected) relative to
  // the bar's (own), so it reads the other way round.
  EXPECT_NEAR(bar->rotation(), -30, 1.f);
  EXPECT_NEAR(hinge->jointAngle(), 30, 1.f);

  // Reconnected to a static body at the bar's far end: one joint, angles measured from now.
  hinge->setAnchor({1, 0});
  hinge->connect(other);
  EXPECT_EQ(engine.scene()->physics().world().GetJointCount(), 1);
  EXPECT_EQ(hinge->connectedBody(), other);
  EXPECT_NEAR(hinge->jointAngle(), 0, 1e-3);

  // Motor on: it turns the connected body counter-clockwise relative to the bar (the bar clockwise),
  // up to the limit.
  hinge->setMotor({90, 1000});
  frames(30);
  EXPECT_GT(hinge->jointAngle(), 10.f);
  EXPECT_LT(hinge->jointAngle(), 31.f);
}

TEST_F(JointsTest, FixedJointCarriesATrailerAlong) {
  Rigidbody2D *truck = nullptr, *trailer = nullptr;
  engine.registerScene(0, "weld", [&](Scene& s) {
    GameObject& t = s.createObject("truck");
    truck = &t.addComponent<Rigidbody2D>();
    t.addComponent<BoxCollider2D>();
    GameObject& r = s.createObject("trailer");
    r.setPosition({-1.5f, 0});
    trailer = &r.addComponent<Rigidbody2D>();
    r.addComponent<BoxCollider2D>();
    t.addComponent<FixedJoint2D>().connect(trailer);
    s.physics().setGravity({0, 0});
  });
  engine.loadSceneNow(0);
  truck->setVelocity({3, 0});
  frames(60);
  EXPECT_NEAR(truck->position().x - trailer->position().x, 1.5f, 1e-3);
  EXPECT_NEAR(trailer->velocity().x, 1.5f, 1e-3) << "they share the truck's momentum";
  EXPECT_NEAR(trailer->rotation(), 0, 1e-3);
}

}  // namespace
}  // namespace mopo
