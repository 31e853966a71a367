// What the engine adds to a physics step: the same bike-like world stepped through Engine::frame (bodies,
// colliders and joints as components, poses written back to objects, contacts delivered) and on bare
// Box2D. Both report time per step; both run the same steps from the same start, the world being rebuilt
// (untimed) every kStepsPerRun steps.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include <box2d/box2d.h>

#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/HingeJoint2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/WheelJoint2D.h"

namespace {

using namespace mopo;

constexpr int kStepsPerRun = 1000;  // 20 s of riding
// Together with kStepsPerRun this fixes 20,000 timed steps. The rebuild check sits at the top of
// an iteration, so it fires before steps 1,001, 2,001 and so on, 19 times in all, and the last run
// ends without one.
constexpr int kRuns = 20;
constexpr float kStep = 0.02f;

// The bike.
constexpr Vec2 kStart{2, 3};
constexpr Vec2 kFrameSize{1.6f, 0.3f};
constexpr float kFrameMass = 20;
constexpr float kWheelX = 0.7f, kWheelY = -0.5f, kWheelRadius = 0.35f, kWheelMass = 3, kWheelFriction = 0.9f;
// Degrees per second, then the torque cap. -900 is about -15.7 rad/s; turning clockwise drives the
// bike towards +x, at about 5.5 m/s on a 0.35 m wheel, so a 20 s run stays far from the ground's
// end at x = 3000.
constexpr JointMotor2D kMotor{-900, 25};
constexpr JointSuspension2D kSuspension{4, 0.7f};
constexpr Vec2 kRiderSize{0.3f, 0.8f};
constexpr float kRiderY = 0.7f, kRiderMass = 10, kHipY = -0.4f, kHipLimit = 20;

// 3 km of rolling hills, a point a metre, running right to left so it is solid from above.
std::vector<Vec2> groundPoints() {
  std::vector<Vec2> pts;
  // Gives 3,021 points. Going down to -20 leaves 22 m of ground behind the bike's start at x = 2.
  for (int i = 3000; i >= -20; --i) {
    float x = static_cast<float>(i);
    pts.push_back({x, 1.5f * std::sin(x * 0.02f) + 0.6f * std::sin(x * 0.15f) + 0.2f * std::sin(x * 0.61f)});
  }
  return pts;
}

// ---- through the engine -----------------------------------------------------------------------------

void buildEngineWorld(Scene& s) {
  s.createObject("ground").addComponent<EdgeCollider2D>(groundPoints());

  GameObject& bike = s.createObject("bike");
  bike.setPosition(kStart);
  auto& frame = bike.addComponent<Rigidbody2D>();
  bike.addComponent<BoxCollider2D>(kFrameSize);
  frame.setMass(kFrameMass);
  // The wheel's local position and the joint's anchor are the same point and must move together.
  // Both wheels are driven.
  for (float x : {-kWheelX, kWheelX}) {
    GameObject& w = s.createObject("wheel", &bike);
    w.setLocalPosition({x, kWheelY});
    auto& wheel = w.addComponent<Rigidbody2D>();
    w.addComponent<CircleCollider2D>(kWheelRadius).setFriction(kWheelFriction);
    wheel.setMass(kWheelMass);
    auto& joint = bike.addComponent<WheelJoint2D>();
    joint.setAnchor({x, kWheelY});
    joint.setSuspension(kSuspension);
    joint.connect(&wheel);
    joint.setMotor(kMotor);
  }
  GameObject& rider = s.createObject("rider", &bike);
  rider.setLocalPosition({0, kRiderY});
  auto& body = rider.addComponent<Rigidbody2D>();
  rider.addComponent<BoxCollider2D>(kRiderSize);
  body.setMass(kRiderMass);
  auto& hip = rider.addComponent<HingeJoint2D>();
  // In the rider's own space: -0.4 is the bottom edge of the 0.8 m torso. In the world that is y =
  // 3 + 0.7 - 0.4 = 3.3, the point buildBareWorld gives its hip.
  hip.setAnchor({0, kHipY});
  hip.setLimits({-kHipLimit, kHipLimit});
  hip.setUseLimits(true);
  hip.connect(&frame);
}

void BM_EngineStep(benchmark::State& state) {
  Engine engine;
  engine.registerScene(0, "bench", buildEngineWorld);
  engine.loadSceneNow(0);
  int steps = 0;
  float lastX = 0;
  for (auto _ : state) {
    if (steps == kStepsPerRun) {
      state.PauseTiming();
      // Must be read before the reload, which puts the bike back at its start. bikeX therefore
      // reports where the 19th run ended.
      lastX = engine.scene()->find("bike")->position().x;
      engine.loadSceneNow(0);
      steps = 0;
      state.ResumeTiming();
    }
    engine.frame(kStep);  // exactly one step per frame
    ++steps;
  }
  state.counters["bikeX"] = lastX;
  state.counters["bodies"] = static_cast<double>(engine.scene()->physics().bodyCount());
}
// A fixed count, because the library would otherwise choose one per benchmark and the runs would
// no longer cover the same steps.
BENCHMARK(BM_EngineStep)->Iterations(kStepsPerRun * kRuns)->Unit(benchmark::kMicrosecond);

// The physics layer alone (no frame around it): shows how the engine's extra time splits between the
// frame loop and the physics layer's sync, write-back and contact delivery.
void BM_PhysicsWorldStep(benchmark::State& state) {
  Engine engine;
  engine.registerScene(0, "bench", buildEngineWorld);
  engine.loadSceneNow(0);
  engine.frame(0.f);  // starts the components
  int steps = 0;
  for (auto _ : state) {
    if (steps == kStepsPerRun) {
      state.PauseTiming();
      engine.loadSceneNow(0);
      // The reloaded scene has new components, so they are started again here, while the clock is
      // stopped.
      engine.frame(0.f);
      steps = 0;
      state.ResumeTiming();
    }
    engine.scene()->physics().step(kStep);
    ++steps;
  }
}
BENCHMARK(BM_PhysicsWorldStep)->Iterations(kStepsPerRun * kRuns)->Unit(benchmark::kMicrosecond);

// ---- bare Box2D -------------------------------------------------------------------------------------

b2Vec2 v(Vec2 p) { return {p.x, p.y}; }

// Scales Box2D's density mass to `kg`, keeping the centre and scaling the inertia alike.
void setMass(b2Body* b, float kg) {
  b2MassData md;
  b->GetMassData(&md);
  float centreInertia = md.I - md.mass * b2Dot(md.center, md.center);
  centreInertia *= kg / md.mass;
  md.mass = kg;
  md.I = centreInertia + kg * b2Dot(md.center, md.center);
  b->SetMassData(&md);
}

b2Body* dynamicBody(b2World& w, b2Vec2 at) {
  b2BodyDef d;
  d.type = b2_dynamicBody;
  d.position = at;
  return w.CreateBody(&d);
}

// CreateFixture clones the shape, so callers can pass one from their stack. The density of 1 only
// gives setMass something to scale; the static ground ignores it.
void addFixture(b2Body* b, const b2Shape& shape, float friction) {
  b2FixtureDef f;
  f.shape = &shape;
  f.density = 1;
  f.friction = friction;
  b->CreateFixture(&f);
}

// The world owns the body that frame points to, so the two are replaced together and frame is
// never used after its world is gone.
struct BareWorld {
  std::unique_ptr<b2World> world;
  b2Body* frame = nullptr;
};

BareWorld buildBareWorld() {
  auto world = std::make_unique<b2World>(b2Vec2(0, -9.81f));
  {
    std::vector<b2Vec2> pts;
    for (Vec2 p : groundPoints()) pts.push_back(v(p));
    b2ChainShape chain;
    // The two extra points are neighbours for the end edges, continuing them in a straight line: x
    // = 3001 before the first point and x = -21 after the last.
    chain.CreateChain(pts.data(), static_cast<int32>(pts.size()), pts[0] + (pts[0] - pts[1]),
                      pts.back() + (pts.back() - pts[pts.size() - 2]));
    b2BodyDef d;
    addFixture(world->CreateBody(&d), chain, 0.4f);
  }
  b2Body* frame = dynamicBody(*world, v(kStart));
  b2PolygonShape box;
  box.SetAsBox(kFrameSize.x / 2, kFrameSize.y / 2);
  addFixture(frame, box, 0.4f);
  setMass(frame, kFrameMass);
  for (float x : {-kWheelX, kWheelX}) {
    b2Vec2 at = v(kStart) + b2Vec2(x, kWheelY);
    b2Body* wheel = dynamicBody(*world, at);
    b2CircleShape circle;
    circle.m_radius = kWheelRadius;
    // Box2D mixes friction as a geometric mean, so wheel on ground is sqrt(0.9 * 0.4) = 0.6.
    addFixture(wheel, circle, kWheelFriction);
    setMass(wheel, kWheelMass);
    b2WheelJointDef j;
    j.Initialize(frame, wheel, at, b2Vec2(0, 1));
    j.enableMotor = true;
    j.motorSpeed = kMotor.motorSpeed * kDegToRad;
    j.maxMotorTorque = kMotor.maxMotorTorque;
    // Reads both bodies' masses, so it has to follow setMass. For 20 kg and 3 kg the effective
    // mass is about 2.61 kg; 4 Hz at damping ratio 0.7 then gives a stiffness of about 1648 N/m
    // and a damping of about 92 N s/m.
    b2LinearStiffness(j.stiffness, j.damping, kSuspension.frequency, kSuspension.dampingRatio, frame, wheel);
    world->CreateJoint(&j);
  }
  b2Body* rider = dynamicBody(*world, v(kStart) + b2Vec2(0, kRiderY));
  b2PolygonShape torso;
  torso.SetAsBox(kRiderSize.x / 2, kRiderSize.y / 2);
  addFixture(rider, torso, 0.4f);
  setMass(rider, kRiderMass);
  b2RevoluteJointDef hip;
  // Initialize takes a world point, unlike the local anchor in buildEngineWorld. The rider is body
  // A, but the limits are symmetric, so swapping the bodies would keep the same range.
  hip.Initialize(rider, frame, v(kStart) + b2Vec2(0, kRiderY + kHipY));
  hip.enableLimit = true;
  hip.lowerAngle = -kHipLimit * kDegToRad;
  hip.upperAngle = kHipLimit * kDegToRad;
  world->CreateJoint(&hip);
  return {std::move(world), frame};
}

void BM_Box2DStep(benchmark::State& state) {
  BareWorld bare = buildBareWorld();
  int steps = 0;
  float lastX = 0;
  for (auto _ : state) {
    if (steps == kStepsPerRun) {
      state.PauseTiming();
      lastX = bare.frame->GetPosition().x;
      // The assignment destroys the old world with its bodies, which is why the position is taken
      // first.
      bare = buildBareWorld();
      steps = 0;
      state.ResumeTiming();
    }
    // Uses the engine's own iteration counts, so that the solver does equal work per step in both
    // benchmarks.
    bare.world->Step(kStep, PhysicsWorld::kVelocityIterations, PhysicsWorld::kPositionIterations);
    ++steps;
  }
  state.counters["bikeX"] = lastX;
}
BENCHMARK(BM_Box2DStep)->Iterations(kStepsPerRun * kRuns)->Unit(benchmark::kMicrosecond);

}  // namespace
