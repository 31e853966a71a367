// Bodies and their objects: creation, write-back, teleports, constraints, mass, colliders' frames.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace mopo {
namespace {

// Each test builds its scene through load(), keeps pointers to what it made, then advances time
// with frames(). Many checks come straight after a setter with no frame between, so they also
// require that the setter takes effect at once.
class RigidbodyTest : public ::testing::Test {
 protected:
  void load(SceneBuilder build) {
    // The builder runs inside loadSceneNow, so locals that it captures by reference are filled
    // when load() returns. Loading again in the same test needs new pointers.
    engine.registerScene(0, "bodies", std::move(build));
    engine.loadSceneNow(0);
  }
  // Counts frames, not physics steps: a frame lasts 1/60 s and a step 0.02 s, so 60 frames make 50
  // steps.
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(1.f / 60.f);
  }
  Scene& scene() { return *engine.scene(); }

  Engine engine;
};

TEST_F(RigidbodyTest, BodyIsCreatedOnAddAtTheObjectsWorldPose) {
  Rigidbody2D* rb = nullptr;
  load([&](Scene& s) {
    GameObject& parent = s.createObject("parent");
    parent.setPosition({10, 0});
    parent.setRotationZ(90);
    GameObject& o = s.createObject("o", &parent);
    o.setLocalPosition({2, 0});
    rb = &o.addComponent<Rigidbody2D>();
    // A template may set the mass before anything has run.
    rb->setMass(3);
  });
  // The parent's quarter turn takes the local (2, 0) to (0, 2), and its position adds (10, 0),
  // giving (10, 2). No frame has run yet.
  EXPECT_NEAR(rb->position().x, 10, 1e-5);
  EXPECT_NEAR(rb->position().y, 2, 1e-5);
  EXPECT_NEAR(rb->rotation(), 90, 1e-4);
  EXPECT_FLOAT_EQ(rb->mass(), 3);
}

TEST_F(RigidbodyTest, ObjectsFollowTheirBodiesParentsBeforeChildren) {
  GameObject *frame = nullptr, *wheel = nullptr;
  load([&](Scene& s) {
    // The child body is listed first, so only hierarchy order gets it right.
    GameObject& holder = s.createObject("holder");
    frame = &s.createObject("frame", &holder);
    wheel = &s.createObject("wheel", frame);
    wheel->setLocalPosition({1, 0});
    // The wheel's body is added before its parent's. If poses were written back in that order,
    // moving the frame afterwards would drag the wheel away from its body.
    wheel->addComponent<Rigidbody2D>().setAngularVelocity(90);
    frame->addComponent<Rigidbody2D>().setVelocity({2, 0});
  });
  scene().physics().setGravity({0, 0});
  frames(60);
  auto* wb = wheel->getComponent<Rigidbody2D>();
  auto* fb = frame->getComponent<Rigidbody2D>();
  EXPECT_NEAR(wheel->position().x, wb->position().x, 1e-4);
  EXPECT_NEAR(wheel->position().y, wb->position().y, 1e-4);
  EXPECT_NEAR(wheel->rotationZ(), normalizeDegrees(wb->rotation()), 1e-3);
  EXPECT_NEAR(frame->position().x, fb->position().x, 1e-4);
  EXPECT_NEAR(fb->position().x, 2.f * 50 * 0.02f, 1e-3);
  EXPECT_NEAR(wb->rotation(), 90, 0.5) << "degrees per second";
}

TEST_F(RigidbodyTest, SettingTheTransformTeleportsTheBodyAlsoThroughAnAncestor) {
  GameObject *root = nullptr, *o = nullptr;
  load([&](Scene& s) {
    root = &s.createObject("root");
    o = &s.createObject("o", root);
    o->addComponent<Rigidbody2D>().setVelocity({1, 0});
    o->getComponent<Rigidbody2D>()->setGravityScale(0);
  });
  auto* rb = o->getComponent<Rigidbody2D>();
  // One second at 400 degrees per second takes the angle past a full turn, which the last check
  // needs.
  rb->setAngularVelocity(400);
  frames(60);  // 50 steps: a second
  o->setPosition({5, 5});
  EXPECT_NEAR(rb->position().x, 5, 1e-5);
  EXPECT_NEAR(rb->velocity().x, 1, 1e-5) << "velocity kept";
  // The object is at local (5, 5), so raising the root by 10 must put the body at y = 15.
  root->setLocalPosition({0, 10});  // the body object rides along with its parent
  EXPECT_NEAR(rb->position().y, 15, 1e-4);
  ASSERT_NEAR(rb->rotation(), 400, 0.5);
  // 45 and 405 degrees are the same direction; the body has to take 405, the one nearest its
  // present 400.
  o->setRotationZ(45);
  EXPECT_NEAR(rb->rotation(), 405, 1e-3) << "angle stays continuous, no jump by whole turns";
}

TEST_F(RigidbodyTest, FullyFrozenBodyStaysPutAndFallsAgainOnceFreed) {
  Rigidbody2D* rb = nullptr;
  GameObject* o = nullptr;
  load([&](Scene& s) {
    o = &s.createObject("o");
    o->setPosition({1, 4});
    rb = &o->addComponent<Rigidbody2D>();
    o->addComponent<BoxCollider2D>();
    rb->setConstraints({true, true, true});
  });
  Vec3 start = o->position();
  frames(120);
  // Compared exactly, because a frozen body may not drift even by rounding.
  EXPECT_EQ(o->position(), start);
  EXPECT_EQ(rb->velocity(), Vec2(0, 0));

  rb->setConstraints({});
  frames(30);
  EXPECT_LT(o->position().y, start.y - 0.5f);
  EXPECT_FLOAT_EQ(o->position().x, start.x);
}

TEST_F(RigidbodyTest, FreezingOneAxisHoldsOnlyThatCoordinate) {
  Rigidbody2D* rb = nullptr;
  load([&](Scene& s) {
    GameObject& o = s.createObject("o");
    rb = &o.addComponent<Rigidbody2D>();
    o.addComponent<BoxCollider2D>();
    rb->setConstraints({.freezeX = true});
    rb->setVelocity({3, 0});  // the x part is dropped
    // Covers the other way to gain speed: a force along the frozen axis must move nothing either.
    rb->addForce({500, 0});
  });
  frames(30);
  EXPECT_EQ(rb->position().x, 0.f);
  EXPECT_LT(rb->position().y, -0.5f);
}

TEST_F(RigidbodyTest, SettingMassKeepsCentreOfMassAndScalesInertia) {
  Rigidbody2D* rb = nullptr;
  load([&](Scene& s) {
    GameObject& o = s.createObject("o");
    rb = &o.addComponent<Rigidbody2D>();
    o.addComponent<BoxCollider2D>(Vec2{2, 1}, Vec2{0.5f, 0});  // density 1: 2 kg
  });
  EXPECT_NEAR(rb->mass(), 2, 1e-5);
  EXPECT_NEAR(rb->centreOfMass().x, 0.5f, 1e-6);
  float inertia = rb->inertia();
  // A box's inertia about its centre is m(w² + h²)/12, here 2 x 5 / 12 = 0.83. The 0.5 offset does
  // not enter, so the value is about the centre of mass and not the body's origin.
  EXPECT_NEAR(inertia, 2.f * (4.f + 1.f) / 12.f, 1e-4);

  rb->setMass(6);
  EXPECT_FLOAT_EQ(rb->mass(), 6);
  EXPECT_NEAR(rb->centreOfMass().x, 0.5f, 1e-6);
  // Mass goes from 2 to 6 with the shape unchanged, so inertia triples.
  EXPECT_NEAR(rb->inertia(), inertia * 3, 1e-4);

  rb->setCentreOfMass({0, -0.25f});
  EXPECT_NEAR(rb->centreOfMass().y, -0.25f, 1e-6);
  EXPECT_NEAR(rb->inertia(), inertia * 3, 1e-4) << "moving the centre keeps the inertia about it";

  // A set mass and centre stay when colliders change.
  rb->gameObject().addComponent<CircleCollider2D>(0.5f);
  EXPECT_FLOAT_EQ(rb->mass(), 6);
  EXPECT_NEAR(rb->centreOfMass().y, -0.25f, 1e-6);

  // Freezing rotation and back does not lose them either.
  rb->setConstraints({.freezeRotation = true});
  rb->setConstraints({});
  EXPECT_FLOAT_EQ(rb->mass(), 6);
  // A body with fixed rotation has zero inertia in Box2D, so a positive value shows that it can
  // turn again.
  EXPECT_GT(rb->inertia(), 0);
}

// A centre of mass the physics cannot take (Box2D would assert on the inertia left about it) is
// refused with a warning: the body keeps its centre and goes on falling.
TEST_F(RigidbodyTest, ACentreOfMassTooFarOutIsRefused) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The cases are values whose squares overflow a float, a NaN, one coordinate just over 1000, and
  // (900, 900), where each coordinate is under 1000 but the length is about 1273.
  for (Vec2 far : {Vec2{1e38f, 1e38f}, Vec2{nan, 0}, Vec2{0, 1001}, Vec2{900, 900}}) {
    Rigidbody2D* rb = nullptr;
    load([&](Scene& s) {
      GameObject& o = s.createObject("o");
      rb = &o.addComponent<Rigidbody2D>();
      o.addComponent<BoxCollider2D>(Vec2{0.2f, 0.2f});
    });
    // A valid centre away from the default goes in first, so the check can tell a kept centre from
    // one that was reset.
    rb->setCentreOfMass({0, -0.25f});
    rb->setCentreOfMass(far);
    EXPECT_NEAR(rb->centreOfMass().y, -0.25f, 1e-6) << far.x << ", " << far.y;
    frames(10);
    // A NaN or infinite centre that got through would spread to the position in the steps.
    EXPECT_TRUE(std::isfinite(rb->position().y));
    EXPECT_LT(rb->position().y, 0);
  }
}

TEST_F(RigidbodyTest, TorqueIsNewtonMetresAndAngularSpeedDegrees) {
  Rigidbody2D* rb = nullptr;
  load([&](Scene& s) {
    GameObject& o = s.createObject("o");
    rb = &o.addComponent<Rigidbody2D>();
    o.addComponent<BoxCollider2D>(Vec2{1, 1});
    rb->setGravityScale(0);
  });
  float inertia = rb->inertia();
  rb->addTorque(2.f);  // one step of 2 N m
  // Two frames are 0.033 s, enough for one 0.02 s step but not two, so the torque acts exactly
  // once.
  frames(2);
  // The 1 x 1 box has inertia 1/6, so 2 / (1/6) x 0.02 = 0.24 rad/s, about 13.75 degrees per
  // second.
  float expected = 2.f / inertia * 0.02f * kRadToDeg;
  EXPECT_NEAR(rb->angularVelocity(), expected, expected * 1e-3);
  // One metre from the centre, the point's speed equals the angular speed in radians, 0.24 m/s.
  EXPECT_NEAR(rb->getPointVelocity({1, 0}).y, expected * kDegToRad, 1e-3);
}

TEST_F(RigidbodyTest, DrawPoseInterpolatesOrExtrapolatesTheStep) {
  Rigidbody2D* rb = nullptr;
  load([&](Scene& s) {
    rb = &s.createObject("o").addComponent<Rigidbody2D>();
    rb->setGravityScale(0);
    rb->setVelocity({1, 0});
  });
  rb->setInterpolation(Interpolation2D::Interpolate);
  frames(3);
  float x = rb->position().x;
  // At 1 m/s a step covers 0.02. Interpolating runs from the previous pose at 0 towards the
  // current one, so 0.5 lies 0.01 behind; extrapolating puts 0.5 the same distance ahead.
  EXPECT_NEAR(rb->drawPose(0).position.x, x - 0.02f, 1e-5);
  EXPECT_NEAR(rb->drawPose(0.5f).position.x, x - 0.01f, 1e-5);
  rb->setInterpolation(Interpolation2D::Extrapolate);
  EXPECT_NEAR(rb->drawPose(0.5f).position.x, x + 0.01f, 1e-5);
  rb->setInterpolation(Interpolation2D::None);
  EXPECT_EQ(rb->drawPose(0.5f).position.x, x);
}

TEST_F(RigidbodyTest, CollidersTakeTheTransformChainToTheirBodyWithScale) {
  BoxCollider2D* box = nullptr;
  CircleCollider2D* circle = nullptr;
  Rigidbody2D* rb = nullptr;
  load([&](Scene& s) {
    GameObject& o = s.createObject("o");
    o.setPosition({0, 10});
    o.setLocalScale({2, 1, 1});
    GameObject& child = s.createObject("child", &o);
    child.setLocalPosition({1, 0});
    child.setLocalEulerAngles({0, 0, 90});
    box = &child.addComponent<BoxCollider2D>(Vec2{1, 0.5f});  // before the body: adopted by it
    rb = &o.addComponent<Rigidbody2D>();
    circle = &o.addComponent<CircleCollider2D>(0.5f);
  });
  EXPECT_EQ(box->attachedRigidbody(), rb);
  // The child sits 2 m out (scaled), turned a quarter: its 1 x 0.5 box spans 1 wide (0.5 scaled by 2)
  // and 1 high.
  Bounds2D b = box->bounds();
  EXPECT_NEAR(b.centre().x, 2, 0.02);
  EXPECT_NEAR(b.size().x, 1, 0.05);
  EXPECT_NEAR(b.size().y, 1, 0.05);
  EXPECT_NEAR(circle->bounds().size().x, 2, 1e-4) << "a circle takes the larger scale";

  // Rescaling the object re-places its colliders.
  rb->gameObject().setLocalScale({1, 1, 1});
  EXPECT_NEAR(box->bounds().centre().x, 1, 0.02);
  EXPECT_NEAR(circle->bounds().size().x, 1, 1e-4);

  // The body goes: its colliders fall back to static bodies of their own and stay where they were.
  rb->gameObject().removeComponent(*rb);
  frames(3);
  EXPECT_EQ(box->attachedRigidbody(), nullptr);
  // The turned box reaches 0.5 above its centre at (1, 10). Unturned it would reach only 0.25, so
  // this point also proves that the rotation was kept.
  EXPECT_TRUE(box->overlapPoint({1, 10.3f}));
  EXPECT_TRUE(circle->overlapPoint({0.3f, 10}));
  EXPECT_NEAR(box->bounds().centre().x, 1, 0.02);
  EXPECT_NEAR(box->bounds().centre().y, 10, 0.02);
}

TEST_F(RigidbodyTest, LargeConvexOutlinesAreCutIntoPieces) {
  PolygonCollider2D* poly = nullptr;
  load([&](Scene& s) {
    std::vector<Vec2> circle;
    // Points lie 18 degrees apart on the unit circle, counter-clockwise, with the first not
    // repeated at the end.
    for (int i = 0; i < 20; ++i) circle.push_back({std::cos(i * 0.1f * kPi), std::sin(i * 0.1f * kPi)});
    poly = &s.createObject("wheel").addComponent<PolygonCollider2D>(circle);
  });
  // The first piece uses 8 points and each further one shares two with its neighbour and adds up
  // to 6: 8 + 6 + 6 = 20.
  EXPECT_EQ(poly->pieceCount(), 3);  // 20 points in pieces of at most 8 sharing edges
  EXPECT_NEAR(poly->bounds().size().x, 2, 0.05);
  // Points near opposite ends of the outline check that the pieces together still cover it.
  EXPECT_TRUE(poly->overlapPoint({0.9f, 0}));
  EXPECT_TRUE(poly->overlapPoint({-0.9f, 0.1f}));
  EXPECT_FALSE(poly->overlapPoint({1.1f, 0}));
}

}  // namespace
}  // namespace mopo
