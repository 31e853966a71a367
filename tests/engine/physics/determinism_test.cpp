// Same inputs, same results: a bike-like world run twice gives bit-identical poses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/HingeJoint2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/WheelJoint2D.h"

namespace mopo {
namespace {

// Hilly ground running right to left (solid from above), a frame on two driven wheels, a rider on a
// hinge.
void buildBikeWorld(Scene& s) {
  // The chain has 421 points one unit apart, from x = 400 down to x = -20. The descending order is
  // what makes it solid from above, so reversing the loop would let the bike fall through. The two
  // sines add up to at most 0.8 in height, below the wheels' lowest point at the start: 2 - 0.5 -
  // 0.35 = 1.15.
  std::vector<Vec2> pts;
  for (int i = 400; i >= -20; --i) {
    float x = static_cast<float>(i);
    pts.push_back({x, 0.6f * std::sin(x * 0.15f) + 0.2f * std::sin(x * 0.61f)});
  }
  s.createObject("ground").addComponent<EdgeCollider2D>(pts);

  GameObject& bike = s.createObject("bike");
  bike.setPosition({0, 2});
  auto& frame = bike.addComponent<Rigidbody2D>();
  bike.addComponent<BoxCollider2D>(Vec2{1.6f, 0.3f});
  frame.setMass(20);
  for (float x : {-0.7f, 0.7f}) {
    GameObject& w = s.createObject("wheel", &bike);
    w.setLocalPosition({x, -0.5f});
    auto& wheel = w.addComponent<Rigidbody2D>();
    w.addComponent<CircleCollider2D>(0.35f).setFriction(0.9f);
    wheel.setMass(3);
    auto& joint = bike.addComponent<WheelJoint2D>();
    // Same offset as the wheel's local position, so the joint sits at the wheel's centre; change
    // both together.
    joint.setAnchor({x, -0.5f});
    joint.connect(&wheel);
    joint.setMotor({-900, 25});
  }
  GameObject& rider = s.createObject("rider", &bike);
  rider.setLocalPosition({0, 0.7f});
  auto& body = rider.addComponent<Rigidbody2D>();
  rider.addComponent<BoxCollider2D>(Vec2{0.3f, 0.8f});
  body.setMass(10);
  auto& hip = rider.addComponent<HingeJoint2D>();
  // 0.7 - 0.4 puts the hinge 0.3 above the frame's centre, at the bottom edge of the rider's 0.8
  // high box.
  hip.setAnchor({0, -0.4f});
  hip.setLimits({-20, 20});
  hip.setUseLimits(true);
  hip.connect(&frame);
}

// Builds a new engine on each call, so nothing carries over from one run to the next.
std::vector<float> runPoses(int steps) {
  Engine engine;
  engine.registerScene(0, "bike", buildBikeWorld);
  engine.loadSceneNow(0);
  std::vector<float> trace;
  for (int i = 0; i < steps; ++i) {
    engine.frame(0.02f);
    for (const auto& root : engine.scene()->roots()) {
      // Records five floats for each object with a body. The ground has none, so a frame adds the
      // bike, two wheels and rider: 4 x 5 = 20 floats, starting with the bike's x.
      auto add = [&](const GameObject& o) {
        if (auto* rb = o.getComponent<Rigidbody2D>()) {
          trace.push_back(rb->position().x);
          trace.push_back(rb->position().y);
          trace.push_back(rb->rotation());
          trace.push_back(o.position().x);
          trace.push_back(o.rotationZ());
        }
      };
      add(*root);
      for (const auto& ch : root->children()) add(*ch);
    }
  }
  // Each 0.02 frame must run exactly one physics step.
  EXPECT_EQ(engine.time().stepCount, steps);
  return trace;
}

TEST(DeterminismTest, TwoRunsOfABikeWorldGiveBitIdenticalPoses) {
  std::vector<float> a = runPoses(500);
  std::vector<float> b = runPoses(500);
  // Has to stop the test on a mismatch, since memcmp reads as many bytes from b as a holds.
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
  // The bike really rode (so the run exercised contacts, motors and joints).
  EXPECT_GT(a[a.size() - 20], 20.f);
}

}  // namespace
}  // namespace mopo
