// The riding scene's cost.
//
// BM_RideStep: one physics step of the riding test scene with all its components, while the autopilot
// rides wheelies: every component's fixedUpdate (the bike's controller, wheels, coins, gates, cameras),
// the world's own step, and the contacts delivered to the components. It is the engine's physics phase
// of a frame that runs one step, read off the engine's phase timing.
// BM_RideFrame: the whole of those frames, the frame step of every component too (HUD, effects,
// particles, sounds, the dirt spray's line cast), headless so without drawing.
// BM_RideBareBox2D: the same bodies, fixtures, joints and ground copied into a bare Box2D world from
// the same moment of the same ride and stepped alone. The ratios of the two above to it are what the
// game adds to Box2D. All three time only that work (manual timing), so the pilot's decisions and the
// rebuilds between runs are left out.
//
// BM_RideRealtime: 120 s of riding simulated headless at 60 frames a second with the autopilot (the
// track is ridden to the finish and retried), the counter realtime_factor being seconds ridden per
// second of wall time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include <box2d/box2d.h>

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/ride/MobileCarController.h"
#include "scenes/GameRuntime.h"
#include "tests/support/Autopilot.h"

namespace {

using namespace mopo;
using Clock = std::chrono::steady_clock;

constexpr int kRidingScene = 1;
constexpr float kStep = 0.02f;
// Run r starts kWarmUpSteps + r * kRunSpacing steps into a ride, so the runs together cover the test
// track (the straight, the hills, the kicker, the gates and the whoops) rather than its first metres.
constexpr int kWarmUpSteps = 100;   // 2 s: the bike has landed, started and is riding
constexpr int kRunSpacing = 300;
constexpr int kStepsPerRun = 500;   // 10 s of riding from there
constexpr int kRuns = 10;

// A game in the riding scene, ridden by the autopilot to the moment both benchmarks start from.
struct RideAt {
  std::unique_ptr<GameRuntime> game;
  std::unique_ptr<Autopilot> pilot;

  explicit RideAt(int run) {
    game = std::make_unique<GameRuntime>();
    game->engine().loadSceneNow(kRidingScene);
    game->frames(1, 0.f);
    pilot = std::make_unique<Autopilot>(game->engine(), game->uiInput());
    pilot->attach();
    for (int i = 0; i < kWarmUpSteps + run * kRunSpacing; ++i) pilot->frame(kStep);
  }
  ~RideAt() { pilot.reset(); }
};

// ---- a bare copy of the scene's Box2D world ----------------------------------------------------------

// Box2D lists bodies, fixtures and joints newest first; copies are made oldest first so the bare
// world steps them in the same order as the original.
template <class T, class Next>
std::vector<T*> oldestFirst(T* first, Next next) {
  std::vector<T*> out;
  for (T* t = first; t; t = next(t)) out.push_back(t);
  return {out.rbegin(), out.rend()};
}

b2Body* copyBody(b2World& to, const b2Body& b) {
  b2BodyDef d;
  d.type = b.GetType();
  d.position = b.GetPosition();
  d.angle = b.GetAngle();
  d.linearVelocity = b.GetLinearVelocity();
  d.angularVelocity = b.GetAngularVelocity();
  d.linearDamping = b.GetLinearDamping();
  d.angularDamping = b.GetAngularDamping();
  d.allowSleep = b.IsSleepingAllowed();
  d.awake = b.IsAwake();
  d.fixedRotation = b.IsFixedRotation();
  d.bullet = b.IsBullet();
  d.enabled = b.IsEnabled();
  d.gravityScale = b.GetGravityScale();
  b2Body* copy = to.CreateBody(&d);
  for (const b2Fixture* f : oldestFirst(b.GetFixtureList(), [](const b2Fixture* x) { return x->GetNext(); })) {
    b2FixtureDef fd;
    fd.shape = f->GetShape();
    fd.friction = f->GetFriction();
    fd.restitution = f->GetRestitution();
    fd.restitutionThreshold = f->GetRestitutionThreshold();
    fd.density = f->GetDensity();
    fd.isSensor = f->IsSensor();
    fd.filter = f->GetFilterData();
    copy->CreateFixture(&fd);
  }
  if (d.type == b2_dynamicBody) {
    b2MassData md;
    b.GetMassData(&md);
    copy->SetMassData(&md);
  }
  return copy;
}

// Copies the joints the bike is made of; false for a joint type the copy does not know.
bool copyJoint(b2World& to, const b2Joint& j, b2Body* a, b2Body* b) {
  switch (j.GetType()) {
    case e_wheelJoint: {
      auto& w = static_cast<const b2WheelJoint&>(j);
      b2WheelJointDef d;
      d.bodyA = a, d.bodyB = b, d.collideConnected = w.GetCollideConnected();
      d.localAnchorA = w.GetLocalAnchorA(), d.localAnchorB = w.GetLocalAnchorB(), d.localAxisA = w.GetLocalAxisA();
      d.enableLimit = w.IsLimitEnabled(), d.lowerTranslation = w.GetLowerLimit(), d.upperTranslation = w.GetUpperLimit();
      d.enableMotor = w.IsMotorEnabled(), d.maxMotorTorque = w.GetMaxMotorTorque(), d.motorSpeed = w.GetMotorSpeed();
      d.stiffness = w.GetStiffness(), d.damping = w.GetDamping();
      to.CreateJoint(&d);
      return true;
    }
    case e_revoluteJoint: {
      auto& r = static_cast<const b2RevoluteJoint&>(j);
      b2RevoluteJointDef d;
      d.bodyA = a, d.bodyB = b, d.collideConnected = r.GetCollideConnected();
      d.localAnchorA = r.GetLocalAnchorA(), d.localAnchorB = r.GetLocalAnchorB(), d.referenceAngle = r.GetReferenceAngle();
      d.enableLimit = r.IsLimitEnabled(), d.lowerAngle = r.GetLowerLimit(), d.upperAngle = r.GetUpperLimit();
      d.enableMotor = r.IsMotorEnabled(), d.maxMotorTorque = r.GetMaxMotorTorque(), d.motorSpeed = r.GetMotorSpeed();
      to.CreateJoint(&d);
      return true;
    }
    case e_weldJoint: {
      auto& w = static_cast<const b2WeldJoint&>(j);
      b2WeldJointDef d;
      d.bodyA = a, d.bodyB = b, d.collideConnected = w.GetCollideConnected();
      d.localAnchorA = w.GetLocalAnchorA(), d.localAnchorB = w.GetLocalAnchorB(), d.referenceAngle = w.GetReferenceAngle();
      d.stiffness = w.GetStiffness(), d.damping = w.GetDamping();
      to.CreateJoint(&d);
      return true;
    }
    case e_distanceJoint: {
      auto& s = static_cast<const b2DistanceJoint&>(j);
      b2DistanceJointDef d;
      d.bodyA = a, d.bodyB = b, d.collideConnected = s.GetCollideConnected();
      d.localAnchorA = s.GetLocalAnchorA(), d.localAnchorB = s.GetLocalAnchorB();
      d.length = s.GetLength(), d.minLength = s.GetMinLength(), d.maxLength = s.GetMaxLength();
      d.stiffness = s.GetStiffness(), d.damping = s.GetDamping();
      to.CreateJoint(&d);
      return true;
    }
    default:
      return false;
  }
}

struct BareCopy {
  std::unique_ptr<b2World> world;
  b2Body* bike = nullptr;  // the copy of the bike's body
  int bodies = 0, joints = 0, unknownJoints = 0;
};

BareCopy copyWorld(b2World& from, const b2Body* bike) {
  BareCopy out;
  out.world = std::make_unique<b2World>(from.GetGravity());
  std::vector<std::pair<const b2Body*, b2Body*>> map;
  for (b2Body* b : oldestFirst(from.GetBodyList(), [](b2Body* x) { return x->GetNext(); })) {
    map.emplace_back(b, copyBody(*out.world, *b));
    if (b == bike) out.bike = map.back().second;
    ++out.bodies;
  }
  auto copyOf = [&](const b2Body* b) {
    for (auto& [orig, copy] : map)
      if (orig == b) return copy;
    return static_cast<b2Body*>(nullptr);
  };
  for (b2Joint* j : oldestFirst(from.GetJointList(), [](b2Joint* x) { return x->GetNext(); })) {
    if (copyJoint(*out.world, *j, copyOf(j->GetBodyA()), copyOf(j->GetBodyB()))) ++out.joints;
    else ++out.unknownJoints;
  }
  return out;
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// ---- the benchmarks ----------------------------------------------------------------------------------

// Rides the runs one after another, timing what `timed` reads off each frame.
template <class Timed>
void rideFrames(benchmark::State& state, Timed timed) {
  int run = 0;
  auto ride = std::make_unique<RideAt>(run);
  ride->game->engine().setPhaseTiming(true);
  int steps = 0;
  std::int64_t physicsSteps = 0;
  double metres = 0;
  float startX = ride->pilot->body()->position().x;
  for (auto _ : state) {
    if (steps == kStepsPerRun) {
      metres += ride->pilot->body()->position().x - startX;
      ride.reset();
      ride = std::make_unique<RideAt>(++run);
      ride->game->engine().setPhaseTiming(true);
      startX = ride->pilot->body()->position().x;
      steps = 0;
    }
    // The pilot's fingers act between the timed steps, as input does before a frame's steps.
    ride->pilot->act();
    const std::int64_t stepsBefore = ride->game->engine().time().stepCount;
    auto t0 = Clock::now();
    ride->game->engine().frame(kStep);
    state.SetIterationTime(timed(ride->game->engine(), seconds(Clock::now() - t0)));
    physicsSteps += ride->game->engine().time().stepCount - stepsBefore;
    ride->pilot->observe();
    ++steps;
  }
  metres += ride->pilot->body()->position().x - startX;
  // Both benchmarks should show the bike covering about the same ground: the same work was done.
  state.counters["bike_metres_per_run"] = metres / kRuns;
  // Each timed frame must run exactly one physics step for the comparison to hold.
  state.counters["steps_per_frame"] = static_cast<double>(physicsSteps) / static_cast<double>(state.iterations());
  state.counters["components"] = static_cast<double>(ride->game->engine().scene()->componentCount());
}

void BM_RideStep(benchmark::State& state) {
  rideFrames(state, [](const Engine& engine, double) { return engine.lastFrameTimings().physics; });
}
BENCHMARK(BM_RideStep)->Iterations(kStepsPerRun * kRuns)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_RideFrame(benchmark::State& state) {
  rideFrames(state, [](const Engine&, double wholeFrame) { return wholeFrame; });
}
BENCHMARK(BM_RideFrame)->Iterations(kStepsPerRun * kRuns)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_RideBareBox2D(benchmark::State& state) {
  BareCopy bare;
  int run = -1;
  int steps = kStepsPerRun;
  double metres = 0;
  float startX = 0;
  for (auto _ : state) {
    if (steps == kStepsPerRun) {
      if (bare.bike) metres += bare.bike->GetPosition().x - startX;
      RideAt ride(++run);
      bare = copyWorld(ride.game->engine().scene()->physics().world(), ride.pilot->body()->body());
      startX = bare.bike ? bare.bike->GetPosition().x : 0.f;
      steps = 0;
    }
    auto t0 = Clock::now();
    bare.world->Step(kStep, PhysicsWorld::kVelocityIterations, PhysicsWorld::kPositionIterations);
    state.SetIterationTime(seconds(Clock::now() - t0));
    ++steps;
  }
  if (bare.bike) metres += bare.bike->GetPosition().x - startX;
  state.counters["bike_metres_per_run"] = metres / kRuns;
  state.counters["bodies"] = bare.bodies;
  state.counters["proxies"] = bare.world ? bare.world->GetProxyCount() : 0;
  state.counters["tree_height"] = bare.world ? bare.world->GetTreeHeight() : 0;
  state.counters["joints"] = bare.joints;
  state.counters["uncopied_joints"] = bare.unknownJoints;
}
BENCHMARK(BM_RideBareBox2D)->Iterations(kStepsPerRun * kRuns)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_RideRealtime(benchmark::State& state) {
  constexpr int kRideSteps = 6000;  // 120 s
  double ridden = 0, wall = 0, reloads = 0;
  std::int64_t rearOnly = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto game = std::make_unique<GameRuntime>();
    std::unique_ptr<Autopilot> pilot;
    std::int64_t steps = 0;
    state.ResumeTiming();
    while (steps < kRideSteps) {
      // The test track takes about 75 s; at its end the rider retries, as the result panel offers.
      // Loading is not riding, so it is left out of the clock.
      if (!pilot || pilot->controller()->elossa != 1) {
        if (pilot) {
          steps += pilot->stepsRidden();
          rearOnly += pilot->stepsOnRearWheel();
          ++reloads;
        }
        pilot = std::make_unique<Autopilot>(game->engine(), game->uiInput());
        game->engine().loadSceneNow(kRidingScene);
        game->frames(1, 0.f);
        if (!pilot->attach()) {
          state.SkipWithError("the riding scene lacks the bike or a pedal");
          return;
        }
      }
      auto t0 = Clock::now();
      pilot->frame(1.f / 60.f);
      wall += seconds(Clock::now() - t0);
      if (steps + pilot->stepsRidden() >= kRideSteps) break;
    }
    steps += pilot->stepsRidden();
    rearOnly += pilot->stepsOnRearWheel();
    ridden += static_cast<double>(steps) * kStep;
    state.PauseTiming();
    pilot.reset();
    game.reset();
    state.ResumeTiming();
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["realtime_factor"] = ridden / wall;
  state.counters["seconds_ridden"] = ridden / iterations;
  state.counters["retries"] = reloads / iterations;
  state.counters["wheelie_share"] = static_cast<double>(rearOnly) / (ridden / kStep);
}
BENCHMARK(BM_RideRealtime)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
