// A physics step of the online race scene with 16 riders on this device: the own bike riding with the
// throttle held every step (through its pedal seam) and 15 copies of other riders' bikes (kinematic, moved by their pose streams), all real
// bike templates with their networked view, pose stream and verkkotiedot, on the room's scenery
// track. Against it, bare Box2D stepping a copy of the very same world: every body, fixture and joint
// cloned from the scene's own b2World once the scene has started, the layer matrix written as Box2D's
// own filter bits (the layers in use are below 16).
//
// BM_OnlineStep16Bikes: the physics phase of an engine frame of exactly one step (every component's
// fixed step, the Box2D step, poses written back, contacts delivered), read off the engine's phase
// timing. BM_OnlineFrame16Bikes: the whole of those frames, headless.
// Beside each frame the clone takes its own step, fed first what the game gave Box2D (awake bodies,
// the copies' velocities, the wheel motors, the own bike's pushes and front wheel mass, the poses of
// static and kinematic bodies the game moved: pickups bobbing near the riders), timed alone: the
// counter box2d_us. Every kStepsPerRun steps both are rebuilt (untimed). own_metres and
// box2d_own_metres are how far the own bike and its copy in the clone got per run: both really ride.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <box2d/box2d.h>

#include "Box2DPushes.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/net/rooms/NetworkedView.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/Numbering.h"
#include "game/online/KingRaceNames.h"
#include "game/profile/ProfileKeys.h"
#include "game/ride/MobileCarController.h"
#include "game/ride/PedalSource.h"
#include "scenes/GameRuntime.h"

namespace {

using namespace mopo;

constexpr int kStepsPerRun = 500;  // 10 s of racing
constexpr int kRuns = 20;
constexpr float kStep = 0.02f;
constexpr int kRiders = 16;

// A rider racing: the throttle held down while the bike's nose is below kNoseUp degrees, let go above
// (held through a wheelie the bike loops over and crashes).
class Throttle final : public PedalSource {
 public:
  static constexpr float kNoseUp = 25.f;
  const Rigidbody2D* bike = nullptr;
  float pedalForStep(float) override {
    if (!bike) return 1.f;
    return std::remainder(bike->rotation(), 360.f) < kNoseUp ? 1.f : 0.f;
  }
};

// Added to the own bike after every other component, so its step comes right before Box2D's: notes
// the pushes the game left on the bike's bodies for the clone.
class PushRecorder : public Component {
  MOPO_COMPONENT(PushRecorder)
 public:
  struct Push {
    const b2Body* body;
    b2Vec2 force;
    float torque;
  };
  std::vector<const b2Body*> bodies;
  std::vector<Push> pushes;  // of the last step

  void fixedUpdate() override {
    pushes.clear();
    for (const b2Body* b : bodies) {
      const b2Vec2 force = bench::pendingForce(*b);
      const float torque = bench::pendingTorque(*b);
      if (force.x != 0.f || force.y != 0.f || torque != 0.f) pushes.push_back({b, force, torque});
    }
  }
};

const TypeInfo& PushRecorder::staticType() {
  static const TypeInfo t = TypeBuilder<PushRecorder>("PushRecorder").build();
  return t;
}

// The race scene with its 16 bikes, started; the own bike holds the throttle.
struct Race {
  std::unique_ptr<Throttle> throttle = std::make_unique<Throttle>();  // outlives the bike that reads it
  std::unique_ptr<GameRuntime> game;
  MobileCarController* own = nullptr;
  PushRecorder* pushes = nullptr;
  float ownStartX = 0;
};

// The Box2D bodies of an object and everything below it.
void bodiesUnder(const GameObject& o, std::vector<const b2Body*>& out) {
  if (const auto* body = o.getComponent<Rigidbody2D>()) out.push_back(body->body());
  for (int i = 0; i < o.childCount(); ++i) bodiesUnder(*o.child(i), out);
}

Race buildRace() {
  Race r;
  r.game = std::make_unique<GameRuntime>();
  GameRuntime& g = *r.game;
  g.profile().setInt(keys::maa, kOnlineTrack);
  g.profile().setInt(keys::multitrackis, 2);
  g.engine().loadSceneNow(kingnames::kOnlineScene);
  Scene& s = *g.engine().scene();
  // The riders stand 2 m apart; the own bike ahead of the start place, the copies behind it, so it
  // rides off down the track, and back from the start place after a crash, instead of into a copy
  // (copies push and are never pushed).
  for (int i = 0; i < kRiders; ++i) {
    const bool mine = i == 0;
    const float place = mine ? 2.f : -2.f * static_cast<float>(i);
    GameObject* bike = s.instantiate("mopo" + std::to_string(i % 10), {place, 1.5f, 0});
    auto* view = bike->getComponent<net::rooms::NetworkedView>();
    view->bind(nullptr, static_cast<std::uint32_t>(i + 1), static_cast<std::uint32_t>(i + 1), mine, bike->name());
    if (mine) r.own = bike->getComponent<MobileCarController>();
  }
  g.frames(2, 0.f);  // every component started
  if (r.own) {
    r.throttle->bike = r.own->gameObject().getComponent<Rigidbody2D>();
    r.own->setPedalSource(r.throttle.get());
    r.pushes = &r.own->gameObject().addComponent<PushRecorder>();
    bodiesUnder(r.own->gameObject(), r.pushes->bodies);
    r.ownStartX = r.own->gameObject().position().x;
  }
  g.frames(1, 0.f);  // the recorder started
  return r;
}

// Non-static bodies Box2D still simulates (not asleep), at the end of a run: both worlds should agree.
double awakeBodies(const b2World& w) {
  int n = 0;
  for (const b2Body* b = w.GetBodyList(); b; b = b->GetNext())
    if (b->GetType() != b2_staticBody && b->IsAwake()) ++n;
  return n;
}

// ---- the clone ----------------------------------------------------------------------------------------

// Box2D's own filter bits in place of the engine's layer matrix: a collider's category is its layer,
// its mask the layers that layer collides with; a switched-off collider collides with nothing.
b2Filter filterOf(const PhysicsWorld& physics, b2Fixture* f) {
  b2Filter filter;
  const auto* collider = reinterpret_cast<const Collider2D*>(f->GetUserData().pointer);
  if (!collider) return filter;
  const int layer = collider->filterLayer();
  filter.categoryBits = static_cast<uint16>(1u << (layer % 16));
  filter.maskBits = 0;
  if (collider->collides())
    for (int other = 0; other < 16; ++other)
      if (physics.layersCollide(layer, other)) filter.maskBits |= static_cast<uint16>(1u << other);
  return filter;
}

struct Clone {
  std::unique_ptr<b2World> world;
  std::vector<std::pair<b2Body*, b2Body*>> bodies;        // original, copy
  std::unordered_map<const b2Body*, b2Body*> copyOf;
  std::vector<std::pair<b2WheelJoint*, b2WheelJoint*>> wheels;

  // What the game gave Box2D since the last step, given to the copy too: which bodies are awake
  // (the game's writes keep them so), the poses of static and kinematic bodies it moved, the
  // kinematic bodies' velocities, the masses it set, the wheel motors and the pushes on the own bike.
  void feed(const PushRecorder* pushes) const {
    for (auto [from, to] : bodies) {
      if (from->GetType() != b2_dynamicBody && (from->GetPosition() != to->GetPosition() || from->GetAngle() != to->GetAngle()))
        to->SetTransform(from->GetPosition(), from->GetAngle());
      if (to->IsAwake() != from->IsAwake()) to->SetAwake(from->IsAwake());
      if (from->GetType() == b2_kinematicBody) {
        to->SetLinearVelocity(from->GetLinearVelocity());
        to->SetAngularVelocity(from->GetAngularVelocity());
      }
      if (from->GetType() == b2_dynamicBody && from->GetMass() != to->GetMass()) {
        b2MassData md;
        from->GetMassData(&md);
        to->SetMassData(&md);
      }
    }
    for (auto [from, to] : wheels) {
      to->EnableMotor(from->IsMotorEnabled());
      to->SetMotorSpeed(from->GetMotorSpeed());
    }
    if (!pushes) return;
    for (const PushRecorder::Push& p : pushes->pushes) {
      auto it = copyOf.find(p.body);
      if (it == copyOf.end()) continue;
      it->second->ApplyForceToCenter(p.force, true);
      it->second->ApplyTorque(p.torque, true);
    }
  }
  float positionX(const b2Body* original) const {
    auto it = copyOf.find(original);
    return it == copyOf.end() ? 0.f : it->second->GetPosition().x;
  }
};

Clone cloneWorld(PhysicsWorld& physics) {
  b2World& from = physics.world();
  Clone clone;
  clone.world = std::make_unique<b2World>(from.GetGravity());
  b2World* to = clone.world.get();
  std::unordered_map<const b2Body*, b2Body*> bodies;
  for (b2Body* b = from.GetBodyList(); b; b = b->GetNext()) {
    b2BodyDef d;
    d.type = b->GetType();
    d.position = b->GetPosition();
    d.angle = b->GetAngle();
    d.linearVelocity = b->GetLinearVelocity();
    d.angularVelocity = b->GetAngularVelocity();
    d.linearDamping = b->GetLinearDamping();
    d.angularDamping = b->GetAngularDamping();
    d.gravityScale = b->GetGravityScale();
    d.fixedRotation = b->IsFixedRotation();
    d.bullet = b->IsBullet();
    d.awake = b->IsAwake();
    d.allowSleep = b->IsSleepingAllowed();
    d.enabled = b->IsEnabled();
    b2Body* c = to->CreateBody(&d);
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
      b2FixtureDef fd;
      fd.shape = f->GetShape();
      fd.density = f->GetDensity();
      fd.friction = f->GetFriction();
      fd.restitution = f->GetRestitution();
      fd.isSensor = f->IsSensor();
      fd.filter = filterOf(physics, f);
      c->CreateFixture(&fd);
    }
    b2MassData md;
    b->GetMassData(&md);
    if (d.type == b2_dynamicBody) c->SetMassData(&md);
    bodies[b] = c;
    clone.copyOf[b] = c;
    clone.bodies.push_back({b, c});
  }
  for (b2Joint* j = from.GetJointList(); j; j = j->GetNext()) {
    b2Body* a = bodies[j->GetBodyA()];
    b2Body* b = bodies[j->GetBodyB()];
    if (j->GetType() == e_wheelJoint) {
      auto* w = static_cast<b2WheelJoint*>(j);
      b2WheelJointDef d;
      d.bodyA = a;
      d.bodyB = b;
      d.localAnchorA = w->GetLocalAnchorA();
      d.localAnchorB = w->GetLocalAnchorB();
      d.localAxisA = w->GetLocalAxisA();
      d.enableMotor = w->IsMotorEnabled();
      d.motorSpeed = w->GetMotorSpeed();
      d.maxMotorTorque = w->GetMaxMotorTorque();
      d.stiffness = w->GetStiffness();
      d.damping = w->GetDamping();
      d.enableLimit = w->IsLimitEnabled();
      d.lowerTranslation = w->GetLowerLimit();
      d.upperTranslation = w->GetUpperLimit();
      d.collideConnected = w->GetCollideConnected();
      clone.wheels.push_back({w, static_cast<b2WheelJoint*>(to->CreateJoint(&d))});
    } else if (j->GetType() == e_revoluteJoint) {
      auto* h = static_cast<b2RevoluteJoint*>(j);
      b2RevoluteJointDef d;
      d.bodyA = a;
      d.bodyB = b;
      d.localAnchorA = h->GetLocalAnchorA();
      d.localAnchorB = h->GetLocalAnchorB();
      d.referenceAngle = h->GetReferenceAngle();
      d.enableLimit = h->IsLimitEnabled();
      d.lowerAngle = h->GetLowerLimit();
      d.upperAngle = h->GetUpperLimit();
      d.enableMotor = h->IsMotorEnabled();
      d.motorSpeed = h->GetMotorSpeed();
      d.maxMotorTorque = h->GetMaxMotorTorque();
      d.collideConnected = h->GetCollideConnected();
      to->CreateJoint(&d);
    }
  }
  return clone;
}

// Rides the race frame by frame, each frame exactly one physics step, timing what `timed` reads off it.
// The bare copy of the world is stepped beside it, fed what the game gave Box2D before each step, and
// timed alone into the counter box2d_us.
template <class Timed>
void raceFrames(benchmark::State& state, Timed timed) {
  Race race = buildRace();
  race.game->engine().setPhaseTiming(true);
  Clone bare = cloneWorld(race.game->engine().scene()->physics());
  int steps = 0, runs = 1;
  double bareSeconds = 0, metres = 0, bareMetres = 0;
  auto ridden = [&] {
    const b2Body* body = race.own ? race.own->gameObject().getComponent<Rigidbody2D>()->body() : nullptr;
    if (!body) return;
    metres += body->GetPosition().x - race.ownStartX;
    bareMetres += bare.positionX(body) - race.ownStartX;
  };
  for (auto _ : state) {
    if (steps == kStepsPerRun) {
      ridden();
      ++runs;
      race = buildRace();
      race.game->engine().setPhaseTiming(true);
      bare = cloneWorld(race.game->engine().scene()->physics());
      steps = 0;
    }
    const auto t0 = std::chrono::steady_clock::now();
    race.game->engine().frame(kStep);
    const double whole = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(timed(race.game->engine(), whole));
    bare.feed(race.pushes);
    const auto b0 = std::chrono::steady_clock::now();
    bare.world->Step(kStep, PhysicsWorld::kVelocityIterations, PhysicsWorld::kPositionIterations);
    bareSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - b0).count();
    ++steps;
  }
  ridden();
  Scene& s = *race.game->engine().scene();
  state.counters["bodies"] = static_cast<double>(s.physics().bodyCount());
  state.counters["awake"] = awakeBodies(s.physics().world());
  state.counters["box2d_awake"] = awakeBodies(*bare.world);
  state.counters["components"] = static_cast<double>(s.componentCount());
  state.counters["box2d_us"] = bareSeconds * 1e6 / static_cast<double>(state.iterations());
  state.counters["own_metres"] = metres / runs;
  state.counters["box2d_own_metres"] = bareMetres / runs;
}

// The physics phase: every component's fixed step, the world's step, the contacts delivered.
void BM_OnlineStep16Bikes(benchmark::State& state) {
  raceFrames(state, [](const Engine& engine, double) { return engine.lastFrameTimings().physics; });
}
BENCHMARK(BM_OnlineStep16Bikes)->Iterations(kStepsPerRun * kRuns)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The whole frame (the frame step of every component too: HUD, effects, sounds, pose streams).
void BM_OnlineFrame16Bikes(benchmark::State& state) {
  raceFrames(state, [](const Engine&, double whole) { return whole; });
}
BENCHMARK(BM_OnlineFrame16Bikes)->Iterations(kStepsPerRun * kRuns)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
