// The riding scene's cost.
//
// BM_RideStep: one physics step of the riding test scene with all its components, while the autopilot
// rides wheelies: every component's fixedUpdate (the bike's controller, wheels, coins, gates, cameras),
// the world's own step, and the contacts delivered to the components. It is the engine's physics phase
// of a frame that runs one step, read off the engine's phase timing.
// BM_RideFrame: the whole of those frames, the frame step of every component too (HUD, effects,
// particles, sounds, the dirt spray's line cast), headless so without drawing.
// BM_RideBareBox2D: the same bodies, fixtures, joints and ground copied into a bare Box2D world from
// the same moment of the same ride and stepped alone, fed step for step the forces, torques and wheel
// motors the game gave Box2D on that ride, so it rides the same ground (bike_metres_per_run of the
// three should agree). The ratios of the two above to it are what the game adds to Box2D. All three
// time only that work (manual timing), so the pilot's decisions and the rebuilds between runs are
// left out.
//
// BM_RideRealtime: 120 s of riding simulated headless at 60 frames a second with the autopilot (the
// track is ridden to the finish and retried), the counter realtime_factor being seconds ridden per
// second of wall time.
//
// BM_RideDrawn: track 3 ridden from its start to its end at 60 frames a second, every frame drawn by
// the game's renderer at 1280x720 in memory, as a window without a GPU would: the peak resident memory
// over the ride and the 99th percentile and longest of its frames, game work and drawing together.
// The scene's first frame, which loads it, is left out of those (first_frame_ms).
// BM_RideHeadless is the same ride with no drawing, their baseline. Run each alone (the memory figure
// is the whole process's) and pinned to two cores (bench/report.d/ride.sh does both).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <box2d/box2d.h>

#include "Box2DPushes.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/OffscreenRenderer.h"
#include "game/profile/ProfileKeys.h"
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
  std::vector<std::pair<const b2Body*, b2Body*>> bodyCopies;    // original, copy
  std::vector<std::pair<const b2Joint*, b2Joint*>> jointCopies;  // original, copy
};

BareCopy copyWorld(b2World& from, const b2Body* bike) {
  BareCopy out;
  out.world = std::make_unique<b2World>(from.GetGravity());
  for (b2Body* b : oldestFirst(from.GetBodyList(), [](b2Body* x) { return x->GetNext(); })) {
    out.bodyCopies.emplace_back(b, copyBody(*out.world, *b));
    if (b == bike) out.bike = out.bodyCopies.back().second;
    ++out.bodies;
  }
  auto copyOf = [&](const b2Body* b) {
    for (auto& [orig, copy] : out.bodyCopies)
      if (orig == b) return copy;
    return static_cast<b2Body*>(nullptr);
  };
  for (b2Joint* j : oldestFirst(from.GetJointList(), [](b2Joint* x) { return x->GetNext(); })) {
    if (copyJoint(*out.world, *j, copyOf(j->GetBodyA()), copyOf(j->GetBodyB()))) {
      out.jointCopies.emplace_back(j, out.world->GetJointList());  // the newest joint is listed first
      ++out.joints;
    } else {
      ++out.unknownJoints;
    }
  }
  return out;
}

// ---- the game's commands to Box2D, replayed on the copy -----------------------------------------------

// What the game handed Box2D for one step: the pushes on bodies and the motors of the joints.
struct StepCommands {
  struct Push {
    b2Body* body;
    b2Vec2 force;
    float torque;
  };
  struct Motor {
    b2Joint* joint;
    bool on;
    float speed, maxTorque;
  };
  std::vector<Push> pushes;
  std::vector<Motor> motors;

  void applyTo() const {
    for (const Push& p : pushes) {
      p.body->ApplyForceToCenter(p.force, true);
      p.body->ApplyTorque(p.torque, true);
    }
    for (const Motor& m : motors) {
      if (m.joint->GetType() == e_wheelJoint) {
        auto* w = static_cast<b2WheelJoint*>(m.joint);
        w->EnableMotor(m.on), w->SetMotorSpeed(m.speed), w->SetMaxMotorTorque(m.maxTorque);
      } else if (m.joint->GetType() == e_revoluteJoint) {
        auto* r = static_cast<b2RevoluteJoint*>(m.joint);
        r->EnableMotor(m.on), r->SetMotorSpeed(m.speed), r->SetMaxMotorTorque(m.maxTorque);
      }
    }
  }
};

// Added last to the scene, so its step comes after every other component's and right before Box2D's:
// it notes what they left for Box2D on the game's own bodies and joints.
class CommandRecorder : public Component {
  MOPO_COMPONENT(CommandRecorder)
 public:
  b2World* world = nullptr;
  // Per step, against the game's bodies and joints; translated to a copy's by `forCopy`.
  struct Step {
    std::vector<std::pair<const b2Body*, StepCommands::Push>> pushes;
    std::vector<std::pair<const b2Joint*, StepCommands::Motor>> motors;
  };
  std::vector<Step> steps;

  void fixedUpdate() override {
    Step& c = steps.emplace_back();
    for (const b2Body* b = world->GetBodyList(); b; b = b->GetNext()) {
      const b2Vec2 force = bench::pendingForce(*b);
      const float torque = bench::pendingTorque(*b);
      if (force.x != 0.f || force.y != 0.f || torque != 0.f) c.pushes.push_back({b, {nullptr, force, torque}});
    }
    for (const b2Joint* j = world->GetJointList(); j; j = j->GetNext()) {
      if (j->GetType() == e_wheelJoint) {
        auto* w = static_cast<const b2WheelJoint*>(j);
        c.motors.push_back({j, {nullptr, w->IsMotorEnabled(), w->GetMotorSpeed(), w->GetMaxMotorTorque()}});
      } else if (j->GetType() == e_revoluteJoint) {
        auto* r = static_cast<const b2RevoluteJoint*>(j);
        c.motors.push_back({j, {nullptr, r->IsMotorEnabled(), r->GetMotorSpeed(), r->GetMaxMotorTorque()}});
      }
    }
  }

  // Step i's commands for the bodies and joints of `copy` (those made after the copy are left out).
  StepCommands forCopy(std::size_t i, const BareCopy& copy) const {
    StepCommands out;
    for (const auto& [orig, push] : steps[i].pushes)
      for (const auto& [o, body] : copy.bodyCopies)
        if (o == orig) out.pushes.push_back({body, push.force, push.torque});
    for (const auto& [orig, motor] : steps[i].motors)
      for (const auto& [o, joint] : copy.jointCopies)
        if (o == orig) out.motors.push_back({joint, motor.on, motor.speed, motor.maxTorque});
    return out;
  }
};

const TypeInfo& CommandRecorder::staticType() {
  static const TypeInfo t = TypeBuilder<CommandRecorder>("CommandRecorder").build();
  return t;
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

// A short stretch of a run: the copy made at its start and the commands of its steps. An open-loop
// copy drifts from the ride it was copied from (Box2D's contact caches are not copied, and a wheelie
// amplifies any difference), so the copy is made again every stretch to stay on the game's ground.
struct Stretch {
  BareCopy bare;
  std::vector<StepCommands> commands;
};
constexpr int kStretchSteps = 10;  // 0.2 s, timed

// Rides the game through run `run`, copying its world at the start of every stretch and noting the
// commands of every step. Each copy takes its first step here, untimed: that step finds every contact
// anew, which the game's world did long ago. The timed steps are then the game's steps 1..500 of the
// run, one on from BM_RideStep's 0..499.
std::vector<std::unique_ptr<Stretch>> copyAndRecord(int run) {
  RideAt ride(run);
  Scene& scene = *ride.game->engine().scene();
  auto& recorder = scene.createObject("bench recorder").addComponent<CommandRecorder>();
  recorder.world = &scene.physics().world();  // it starts in the next frame, before that frame's steps
  std::vector<std::unique_ptr<Stretch>> stretches;
  for (int done = 0; done < kStepsPerRun; done += kStretchSteps) {
    stretches.emplace_back(std::make_unique<Stretch>())->bare =
        copyWorld(scene.physics().world(), ride.pilot->body()->body());
    for (int i = 0; i < kStretchSteps; ++i) ride.pilot->frame(kStep);
  }
  ride.pilot->frame(kStep);  // the last stretch's last step
  for (std::size_t j = 0; j < stretches.size(); ++j) {
    Stretch& s = *stretches[j];
    for (std::size_t i = 0; i <= kStretchSteps; ++i) {
      const std::size_t step = j * kStretchSteps + i;
      if (step < recorder.steps.size()) s.commands.push_back(recorder.forCopy(step, s.bare));
    }
    if (!s.commands.empty()) s.commands.front().applyTo();
    s.bare.world->Step(kStep, PhysicsWorld::kVelocityIterations, PhysicsWorld::kPositionIterations);
  }
  return stretches;
}

void BM_RideBareBox2D(benchmark::State& state) {
  std::vector<std::unique_ptr<Stretch>> stretches;
  std::size_t stretch = 0;
  int run = -1;
  int steps = kStepsPerRun;
  double metres = 0;
  std::int64_t missing = 0;
  auto bikeX = [&] {
    const b2Body* bike = stretches.empty() ? nullptr : stretches[stretch]->bare.bike;
    return bike ? bike->GetPosition().x : 0.f;
  };
  float startX = 0;
  for (auto _ : state) {
    const int inStretch = steps % kStretchSteps;
    if (inStretch == 0) {
      if (!stretches.empty()) metres += bikeX() - startX;
      if (steps == kStepsPerRun) {
        stretches = copyAndRecord(++run);
        stretch = 0;
        steps = 0;
      } else {
        ++stretch;
      }
      startX = bikeX();
    }
    Stretch& s = *stretches[stretch];
    auto t0 = Clock::now();
    const auto next = static_cast<std::size_t>(inStretch) + 1;  // the first was stepped untimed
    if (next < s.commands.size()) s.commands[next].applyTo();
    else ++missing;
    s.bare.world->Step(kStep, PhysicsWorld::kVelocityIterations, PhysicsWorld::kPositionIterations);
    state.SetIterationTime(seconds(Clock::now() - t0));
    ++steps;
  }
  metres += bikeX() - startX;
  const BareCopy& last = stretches.back()->bare;
  state.counters["bike_metres_per_run"] = metres / kRuns;
  state.counters["bodies"] = last.bodies;
  state.counters["proxies"] = last.world ? last.world->GetProxyCount() : 0;
  state.counters["tree_height"] = last.world ? last.world->GetTreeHeight() : 0;
  state.counters["joints"] = last.joints;
  state.counters["uncopied_joints"] = last.unknownJoints;
  // Steps the game's ride gave no commands for (it ran fewer steps than the copy): should be 0.
  state.counters["steps_without_commands"] = static_cast<double>(missing);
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

// ---- a whole ride, drawn ---------------------------------------------------------------------------

// Resident memory now, from /proc (the high-water mark of getrusage would carry earlier benchmarks').
double residentMegabytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// With MOPO_PEAK_SMAPS set to a file, a drawn ride writes /proc/self/smaps as it stood at its
// resident peak there, so the peak can be broken down by mapping.
const char* peakSmapsPath() { return std::getenv("MOPO_PEAK_SMAPS"); }

std::string readWhole(const char* path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const auto i = static_cast<std::size_t>(std::ceil(p * static_cast<double>(v.size()))) - 1;
  return v[std::min(i, v.size() - 1)];
}

// With MOPO_SLOW_FRAME_MS set, a drawn ride prints each frame over that many milliseconds to stderr,
// with where its time went, so a hitch can be traced to what the frame did.
double slowFrameMs() {
  const char* v = std::getenv("MOPO_SLOW_FRAME_MS");
  return v ? std::atof(v) : 0.0;
}

void printSlowFrame(std::size_t index, double ms, const Engine& engine, const Renderer& renderer, bool busyBefore) {
  const FrameTimings& t = engine.lastFrameTimings();
  const Renderer::DrawTimings& d = renderer.lastDrawTimings();
  auto m = [](double s) { return s * 1000.0; };
  std::fprintf(stderr,
               "slow frame %zu: %.2f ms | game %.2f (physics %.2f, steps %.2f, routines %.2f) | draw %.2f: collect %.2f, "
               "prepare %.2f, redraw %.2f, finish %.2f | made %d pictures, %d texts | background %s\n",
               index, ms, m(t.input + t.starts + t.physics + t.frameStep + t.routines + t.endOfFrame), m(t.physics),
               m(t.frameStep), m(t.routines), m(t.draw), m(d.collect), m(d.prepare), m(d.redraw), m(d.finish),
               d.picturesMade, d.textsMade, busyBefore ? "busy" : "idle");
}

// Track 3 from the start to its end (finish or crash) at 60 frames a second, the autopilot riding,
// each frame timed whole: game work and, with `drawn`, the game's renderer drawing at 1280x720 as a
// window would. The headless run is the baseline: what the ride costs with no drawing at all.
void rideTrackThree(benchmark::State& state, bool drawn) {
  constexpr int kTrack = 3;
  constexpr float kFrame = 1.f / 60.f;
  constexpr int kFrameCap = 60 * 60 * 3;  // a ride that never ends still stops
  std::vector<double> ms;
  double peakMb = 0, textureMb = 0, peakTextureMb = 0, drawnTextureMb = 0, seconds = 0;
  int rasterisations = 0, ahead = 0, atFirstFrame = 0;
  double aheadMb = 0;
  double firstMs = 0, peakFrame = 0;
  for (auto _ : state) {
    auto game = std::make_unique<GameRuntime>();
    game->profile().setInt(keys::maa, kTrack);
    std::unique_ptr<OffscreenRenderer> screen;
    if (drawn) {
      RendererConfig config;
      config.pictures = &game->pictures();
      screen = std::make_unique<OffscreenRenderer>(1280, 720, config);
      screen->renderer().install(game->engine());
    }
    game->engine().loadSceneNow(kRidingScene);
    Autopilot pilot(game->engine(), game->uiInput());
    const double slowMs = slowFrameMs();
    const char* smapsPath = drawn ? peakSmapsPath() : nullptr;
    std::string peakSmaps;
    game->engine().setPhaseTiming(slowMs > 0);
    // Frames run back to back: the background's pictures get no idle time between frames, only
    // what the frame leaves of the two cores.
    auto frame = [&] {
      const bool busy = screen && screen->renderer().pictureTextures().backgroundBusy();
      auto t0 = Clock::now();
      game->engine().frame(kFrame);
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
      if (screen && slowMs > 0 && ms.back() > slowMs)
        printSlowFrame(ms.size() - 1, ms.back(), game->engine(), screen->renderer(), busy);
      if (const double mb = residentMegabytes(); mb > peakMb) {
        peakMb = mb;
        peakFrame = static_cast<double>(ms.size());
        if (smapsPath) peakSmaps = readWhole("/proc/self/smaps");
      }
      if (screen) {
        // What they take in memory, idle tiles packed away.
        const double mb = static_cast<double>(screen->renderer().pictureTextures().residentBytes()) / (1024.0 * 1024.0);
        peakTextureMb = std::max(peakTextureMb, mb);
        textureMb = mb;
        const auto drawnBytes = screen->renderer().pictureTextures().lastFrameBytes();
        drawnTextureMb = std::max(drawnTextureMb, static_cast<double>(drawnBytes) / (1024.0 * 1024.0));
        const auto aheadBytes = screen->renderer().pictureTextures().bytesAhead();
        aheadMb = std::max(aheadMb, static_cast<double>(aheadBytes) / (1024.0 * 1024.0));
      }
    };
    frame();  // the scene starts and its first frame is drawn: loading, counted apart
    firstMs = ms.back();
    ms.pop_back();
    if (screen) atFirstFrame = screen->renderer().pictureTextures().rasterisations();
    if (!pilot.attach()) {
      state.SkipWithError("the riding scene lacks the bike or a pedal");
      return;
    }
    for (int i = 0; i < kFrameCap && pilot.controller()->elossa == 1; ++i) {
      pilot.act();
      frame();
      pilot.observe();
    }
    seconds = static_cast<double>(pilot.stepsRidden()) * kStep;
    double rideMs = 0;
    for (double m : ms) rideMs += m;
    state.SetIterationTime(rideMs / 1000.0);
    if (screen) {
      rasterisations = screen->renderer().pictureTextures().rasterisations();
      ahead = screen->renderer().pictureTextures().prefetched();
      screen->renderer().uninstall(game->engine());
    }
    game->engine().unloadScene();
    if (smapsPath) std::ofstream(smapsPath) << peakSmaps;
  }
  const char* prefix = drawn ? "ride" : "ride_headless";
  state.counters[std::string(prefix) + "_peak_rss_mb"] = peakMb;
  state.counters[std::string(prefix) + "_frame_p99_ms"] = percentile(ms, 0.99);
  state.counters[std::string(prefix) + "_frame_max_ms"] = percentile(ms, 1.0);
  state.counters[std::string(prefix) + "_frame_median_ms"] = percentile(ms, 0.5);
  state.counters["frames"] = static_cast<double>(ms.size()) / static_cast<double>(state.iterations());
  state.counters["first_frame_ms"] = firstMs;
  state.counters["peak_rss_at_frame"] = peakFrame;  // 1: the scene's first frame
  state.counters["seconds_ridden"] = seconds;
  if (drawn) {
    state.counters["texture_mb_at_end"] = textureMb;
    state.counters["texture_mb_peak"] = peakTextureMb;
    // The most texture memory one frame drew from: what the cache cannot go below.
    state.counters["texture_mb_drawn_peak"] = drawnTextureMb;
    state.counters["rasterisations"] = rasterisations;
    // Made in the background before they were needed, rather than in the frame that needed them.
    state.counters["rasterised_ahead"] = ahead;
    // Made by the frame that first drew them, after the first: each one a slower frame.
    state.counters["rasterised_while_riding"] = rasterisations - atFirstFrame - ahead;
    // The most memory of pictures made ahead for later and not drawn yet (a hidden panel).
    state.counters["texture_mb_ahead_peak"] = aheadMb;
  }
}

void BM_RideDrawn(benchmark::State& state) { rideTrackThree(state, true); }
BENCHMARK(BM_RideDrawn)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_RideHeadless(benchmark::State& state) { rideTrackThree(state, false); }
BENCHMARK(BM_RideHeadless)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
