// Engine semantics the game relies on, each shown by a small scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace mopo {
namespace {

std::vector<std::string>* g_events = nullptr;
void record(const std::string& e) {
  if (g_events) g_events->push_back(e);
}

// Records its hooks; operations and a routine for the by-name tests.
class Probe : public Component {
  MOPO_COMPONENT(Probe)
 public:
  std::string label = "p";
  int steps = 0;
  int frames = 0;
  int hits = 0;
  float lastFloat = 0;
  std::string lastText;

  void start() override { record(label + ".start"); }
  void fixedUpdate() override {
    ++steps;
    record(label + ".step");
  }
  void update() override {
    ++frames;
    record(label + ".frame");
  }
  void onDestroy() override { record(label + ".destroy"); }
  void hit() { ++hits; }
  void takeFloat(float v) { lastFloat = v; }
  void takeText(const std::string& t) { lastText = t; }
  Routine waiter() {
    record(label + ".routine.begin");
    co_await wait(0.5f);
    record(label + ".routine.end");
  }
};

const TypeInfo& Probe::staticType() {
  static const TypeInfo t = TypeBuilder<Probe>("Probe")
                                .op("hit", &Probe::hit)
                                .op("takeFloat", &Probe::takeFloat)
                                .op("takeText", &Probe::takeText)
                                .routine("waiter", &Probe::waiter)
                                .field("steps", &Probe::steps)
                                .field("label", &Probe::label)
                                .build();
  return t;
}

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { g_events = &events; }
  void TearDown() override { g_events = nullptr; }

  // Registers scene 0 built by `build` and loads it.
  void load(SceneBuilder build) {
    engine.registerScene(0, "test", std::move(build));
    engine.loadSceneNow(0);
  }
  Scene& scene() { return *engine.scene(); }
  void frames(int n, float dt = 1.f / 60.f) {
    for (int i = 0; i < n; ++i) engine.frame(dt);
  }

  Engine engine;
  std::vector<std::string> events;
};

TEST_F(EngineTest, FrameRunsStartThenStepsThenFrameStepThenRoutines) {
  Probe* probe = nullptr;
  load([&](Scene& s) {
    probe = &s.createObject("a").addComponent<Probe>();
    probe->label = "a";
  });
  probe->startRoutine(Name("waiter"));  // runs at once up to its first wait
  frames(1, 0.02f);
  std::vector<std::string> expected{"a.routine.begin", "a.start", "a.step", "a.frame"};
  EXPECT_EQ(events, expected);
}

TEST_F(EngineTest, LateFrameStepsRunAfterEveryFrameStepWhateverTheOrderOfAdding) {
  class LateProbe : public Probe {
   public:
    void lateUpdate() override { record(label + ".late"); }
  };
  load([&](Scene& s) {
    s.createObject("late").addComponent<LateProbe>().label = "late";
    s.createObject("b").addComponent<Probe>().label = "b";
  });
  frames(1, 0.02f);
  std::vector<std::string> expected{"late.start", "b.start", "late.step", "b.step", "late.frame", "b.frame", "late.late"};
  EXPECT_EQ(events, expected);
}

TEST_F(EngineTest, ComponentCreatedInAStepStartsBeforeItsFirstFrameStep) {
  class Spawner : public Probe {
   public:
    bool spawned = false;
    void fixedUpdate() override {
      if (spawned) return;
      spawned = true;
      gameObject().scene().createObject("b").addComponent<Probe>().label = "b";
    }
  };
  load([](Scene& s) { s.createObject("a").addComponent<Spawner>().label = "a"; });
  frames(1, 0.02f);
  // b starts in phase 4 and gets its frame step in the same frame, but no physics step yet.
  std::vector<std::string> expected{"a.start", "b.start", "a.frame", "b.frame"};
  EXPECT_EQ(events, expected);
}

TEST_F(EngineTest, StepsFollowAccumulatedScaledTimeWithACapPerFrame) {
  Probe* p = nullptr;
  load([&](Scene& s) { p = &s.createObject("a").addComponent<Probe>(); });
  frames(60);  // one second at 60 fps: 50 steps of 0.02 s
  EXPECT_EQ(p->steps, 50);
  frames(1, 0.5f);  // a slow frame runs at most 0.1 s of steps
  EXPECT_EQ(p->steps, 55);
  EXPECT_EQ(p->frames, 61);
}

TEST_F(EngineTest, TimeScaleZeroFreezesStepsRoutinesAndGameTime) {
  Probe* p = nullptr;
  load([&](Scene& s) { p = &s.createObject("a").addComponent<Probe>(); });
  frames(1);
  p->startRoutine(Name("waiter"));
  engine.time().timeScale = 0;
  double before = engine.time().time;
  int steps = p->steps;
  frames(120);
  EXPECT_EQ(engine.time().time, before);
  EXPECT_EQ(p->steps, steps);
  EXPECT_EQ(std::count(events.begin(), events.end(), "p.routine.end"), 0);
  EXPECT_EQ(p->frames, 121);  // frame steps still run
  engine.time().timeScale = 1;
  frames(31);
  EXPECT_EQ(std::count(events.begin(), events.end(), "p.routine.end"), 1);
}

// A frame's scaled time stays bounded whatever the scale or the frame time: a huge scale is capped,
// and NaN counts as 0, so nothing downstream runs once per unit of an unbounded time.
TEST_F(EngineTest, AFramesScaledTimeIsCappedForAnyScaleOrFrameTime) {
  load([](Scene& s) { s.createObject("a").addComponent<Probe>(); });
  struct Case {
    float scale, dt, deltaTime;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (Case c : {Case{1e20f, 0.25f, 0.25f * kMaxTimeScale}, Case{kMaxTimeScale, 1.f, 0.25f * kMaxTimeScale},
                 Case{nan, 0.02f, 0.f}, Case{-3.f, 0.02f, 0.f}, Case{1.f, nan, 0.f},
                 Case{2.f, std::numeric_limits<float>::infinity(), 0.5f}}) {
    engine.time().timeScale = c.scale;
    engine.frame(c.dt);
    EXPECT_EQ(engine.time().deltaTime, c.deltaTime) << "scale " << c.scale << " dt " << c.dt;
    EXPECT_TRUE(std::isfinite(engine.time().time));
  }
}

TEST_F(EngineTest, RoutineResumesOnGameTimeAndDiesWithItsObject) {
  Probe* p = nullptr;
  GameObject* obj = nullptr;
  load([&](Scene& s) {
    obj = &s.createObject("a");
    p = &obj->addComponent<Probe>();
  });
  p->startRoutine(Name("waiter"));
  frames(29);  // 0.483 s
  EXPECT_EQ(std::count(events.begin(), events.end(), "p.routine.end"), 0);
  frames(1);  // 0.5 s
  EXPECT_EQ(std::count(events.begin(), events.end(), "p.routine.end"), 1);

  p->startRoutine(Name("waiter"));
  obj->destroy();
  frames(60);
  EXPECT_EQ(std::count(events.begin(), events.end(), "p.routine.end"), 1);
  EXPECT_EQ(scene().scheduler().routineCount(), 0u);
}

TEST_F(EngineTest, RemovalHappensAtTheEndOfTheFrame) {
  Ref<GameObject> victim;
  Probe* killer = nullptr;
  load([&](Scene& s) {
    GameObject& v = s.createObject("victim");
    v.addComponent<Probe>().label = "v";
    s.createObject("child", &v).addComponent<Probe>().label = "c";
    victim = &v;
    killer = &s.createObject("killer").addComponent<Probe>();
    killer->label = "k";
  });
  frames(1, 0.02f);
  events.clear();
  victim->destroy();
  EXPECT_TRUE(victim) << "still there until the frame ends";
  frames(1, 0.02f);
  EXPECT_FALSE(victim);
  // The victim and its child still ran this frame, then were removed with their components.
  std::vector<std::string> expected{"v.step", "c.step", "k.step", "v.frame", "c.frame", "k.frame",
                                    "v.destroy", "c.destroy"};
  EXPECT_EQ(events, expected);
  EXPECT_EQ(scene().find("victim"), nullptr);
}

TEST_F(EngineTest, SceneLoadHappensAtTheEndOfTheFrameAndDiscardsEverything) {
  Ref<GameObject> old;
  Probe* p = nullptr;
  load([&](Scene& s) {
    old = &s.createObject("old");
    p = &old->addComponent<Probe>();
  });
  engine.registerScene(1, "next", [](Scene& s) { s.createObject("fresh"); });
  frames(1);
  p->startRoutine(Name("waiter"));
  p->invokeRepeating("hit", 0.f, 0.1f);
  EXPECT_TRUE(engine.loadScene("next"));
  EXPECT_TRUE(old) << "the load waits for the end of the frame";
  frames(1);
  EXPECT_FALSE(old);
  EXPECT_EQ(scene().index(), 1);
  EXPECT_NE(scene().find("fresh"), nullptr);
  EXPECT_EQ(scene().scheduler().routineCount(), 0u);
  frames(60);
  EXPECT_EQ(std::count(events.begin(), events.end(), "p.routine.end"), 0);

  int warnings = log::warningCount();
  EXPECT_FALSE(engine.loadScene(42));
  EXPECT_EQ(log::warningCount(), warnings + 1);
}

TEST_F(EngineTest, OperationsByNameReachEveryComponentThatHasThem) {
  GameObject* obj = nullptr;
  load([&](Scene& s) {
    obj = &s.createObject("a");
    obj->addComponent<Probe>();
    obj->addComponent<Probe>();
  });
  auto probes = obj->getComponents<Probe>();
  EXPECT_TRUE(obj->send("hit"));
  EXPECT_TRUE(obj->send("takeFloat", 30));  // an int converts for a float operation
  EXPECT_TRUE(obj->send("takeText", std::string("hello")));
  for (Probe* p : probes) {
    EXPECT_EQ(p->hits, 1);
    EXPECT_FLOAT_EQ(p->lastFloat, 30.f);
    EXPECT_EQ(p->lastText, "hello");
  }
  int warnings = log::warningCount();
  EXPECT_FALSE(obj->send("nothingLikeThis"));
  obj->send("takeText", 3);  // wrong argument kind: a warning, nothing runs
  EXPECT_EQ(log::warningCount(), warnings + 2);
  EXPECT_EQ(probes[0]->lastText, "hello");
}

TEST_F(EngineTest, TypedSendsRunTheMemberOnEveryComponentOfItsTypeOnly) {
  GameObject* obj = nullptr;
  GameObject* other = nullptr;
  load([&](Scene& s) {
    obj = &s.createObject("a");
    obj->addComponent<Probe>();
    obj->addComponent<Probe>();
    other = &s.createObject("b");
  });
  EXPECT_TRUE(obj->send(&Probe::hit));
  EXPECT_TRUE(obj->send(&Probe::takeFloat, 2.5f));
  EXPECT_TRUE(obj->send(&Probe::waiter));
  for (Probe* p : obj->getComponents<Probe>()) {
    EXPECT_EQ(p->hits, 1);
    EXPECT_FLOAT_EQ(p->lastFloat, 2.5f);
  }
  EXPECT_EQ(std::count(events.begin(), events.end(), "p.routine.begin"), 2);

  // Nobody to receive it: one warning, and the scene notes the fault under the operation's name.
  const int warnings = log::warningCount();
  EXPECT_FALSE(other->send(&Probe::hit));
  EXPECT_EQ(log::warningCount(), warnings + 1);
  ASSERT_EQ(scene().lookups().faults().size(), 1u);
  EXPECT_EQ(scene().lookups().faults()[0], "hit of Probe has no receiver on b");
}

TEST_F(EngineTest, OperationsAreFoundByTheMemberTheyWereMadeFrom) {
  const TypeInfo& t = Probe::staticType();
  struct Case {
    const Operation* op;
    const char* name;
  };
  for (Case k : {Case{t.operationFor(&Probe::hit), "hit"}, Case{t.operationFor(&Probe::takeText), "takeText"},
                 Case{t.operationFor(&Probe::waiter), "waiter"}}) {
    ASSERT_NE(k.op, nullptr) << k.name;
    EXPECT_EQ(k.op->name.str(), k.name);
  }
  // A member with the same signature that the type does not register is not one of its operations.
  EXPECT_EQ(t.operationFor(&Probe::start), nullptr);
}

TEST_F(EngineTest, FindNotesEachMissingNameOnce) {
  load([](Scene& s) {
    s.createObject("here");
    s.createObject("hidden").setActive(false);
  });
  for (const char* name : {"here", "hidden", "nowhere", "nowhere"}) scene().find(Name(name));
  EXPECT_EQ(scene().lookups().missedObjects(), (std::vector<Name>{Name("hidden"), Name("nowhere")}));
}

TEST_F(EngineTest, TimedCallsRunOnGameTime) {
  Probe* p = nullptr;
  load([&](Scene& s) { p = &s.createObject("a").addComponent<Probe>(); });
  p->invoke("hit", 0.25f);
  p->invokeRepeating("takeFloat", 0.f, 2.f);  // repeating calls take no argument: they warn instead
  frames(14);
  EXPECT_EQ(p->hits, 0);
  frames(2);
  EXPECT_EQ(p->hits, 1);
  frames(60);
  EXPECT_EQ(p->hits, 1);
  p->cancelInvoke();
  EXPECT_FALSE(p->isInvoking());
}

TEST_F(EngineTest, TimedCallsByMemberRunUnderTheOperationsName) {
  Probe* p = nullptr;
  load([&](Scene& s) { p = &s.createObject("a").addComponent<Probe>(); });
  p->invokeRepeating(&Probe::hit, 0.f, 10.f);
  EXPECT_TRUE(p->isInvoking(Name("hit")));
  frames(1);
  EXPECT_EQ(p->hits, 1);
  // A member the type does not register starts nothing and is noted as a fault.
  p->invoke(&Probe::start, 0.f);
  EXPECT_EQ(scene().lookups().faults().size(), 1u);
  p->cancelInvoke(Name("hit"));
  EXPECT_FALSE(p->isInvoking());
}

TEST_F(EngineTest, FindSkipsInactiveObjectsButChildrenByIndexIncludeThem) {
  GameObject* parent = nullptr;
  load([&](Scene& s) {
    parent = &s.createObject("parent");
    s.createObject("hidden", parent).setActive(false);
    GameObject& shown = s.createObject("shown", parent);
    shown.setTag("coin");
    GameObject& off = s.createObject("off");
    off.setTag("coin");
    off.setActive(false);
  });
  EXPECT_EQ(scene().find("hidden"), nullptr);
  EXPECT_NE(scene().find("shown"), nullptr);
  EXPECT_EQ(scene().findAllWithTag("coin").size(), 1u);
  ASSERT_EQ(parent->childCount(), 2);
  EXPECT_EQ(parent->child(0)->name(), "hidden");
  EXPECT_EQ(parent->child(1)->name(), "shown");
  EXPECT_NE(parent->findChild("hidden"), nullptr);

  parent->setActive(false);
  EXPECT_EQ(scene().find("shown"), nullptr);
  EXPECT_FALSE(parent->child(1)->activeInHierarchy());
}

TEST_F(EngineTest, InactiveObjectsGetNoHooksAndStartWhenActivated) {
  GameObject* obj = nullptr;
  Probe* p = nullptr;
  load([&](Scene& s) {
    obj = &s.createObject("a");
    p = &obj->addComponent<Probe>();
    obj->setActive(false);
  });
  frames(10);
  EXPECT_FALSE(p->started());
  EXPECT_EQ(p->frames, 0);
  obj->setActive(true);
  frames(1);
  EXPECT_TRUE(p->started());
  EXPECT_EQ(p->frames, 1);
}

// Switches another object on from its start, as a set-up does with the parts it shows.
class Activator : public Component {
  MOPO_COMPONENT(Activator)
 public:
  GameObject* target = nullptr;
  void start() override { target->setActive(true); }
};

const TypeInfo& Activator::staticType() {
  static const TypeInfo t = TypeBuilder<Activator>("Activator").build();
  return t;
}

TEST_F(EngineTest, WaitingComponentsStartOnceActivatedOrSwitchedOnEvenInTheSameFrame) {
  GameObject* hidden = nullptr;
  Probe* underHidden = nullptr;
  Probe* switchedOff = nullptr;
  load([&](Scene& s) {
    hidden = &s.createObject("hidden");
    hidden->setActive(false);
    underHidden = &s.createObject("child", hidden).addComponent<Probe>();
    switchedOff = &s.createObject("off").addComponent<Probe>();
    switchedOff->enabled = false;
  });
  frames(3);
  EXPECT_FALSE(underHidden->started());
  EXPECT_FALSE(switchedOff->started());
  // Activated by another component's start: it starts in that same pass, before the frame's steps.
  scene().createObject("setup").addComponent<Activator>().target = hidden;
  frames(1);
  EXPECT_TRUE(underHidden->started());
  EXPECT_EQ(underHidden->frames, 1);
  switchedOff->enabled = true;
  frames(1);
  EXPECT_TRUE(switchedOff->started());
}

TEST_F(EngineTest, TransformComposesThroughParents) {
  GameObject* parent = nullptr;
  GameObject* child = nullptr;
  load([&](Scene& s) {
    parent = &s.createObject("parent");
    child = &s.createObject("child", parent);
  });
  parent->setLocalPosition({10, 0, 0});
  parent->setLocalEulerAngles({0, 0, 90});
  child->setLocalPosition({1, 0, 0});
  Vec3 p = child->position();
  EXPECT_NEAR(p.x, 10.f, 1e-5);
  EXPECT_NEAR(p.y, 1.f, 1e-5);
  EXPECT_NEAR(child->rotationZ(), 90.f, 1e-4);

  child->setLocalEulerAngles({0, 0, -30});
  EXPECT_NEAR(child->localEulerAngles().z, 330.f, 1e-4) << "angles read back in [0, 360)";

  child->translate({0, 2, 0});  // in its own space: along its rotated y axis
  EXPECT_NEAR(child->position().x, 10.f - 2.f * std::sin(60.f * kDegToRad), 1e-4);

  child->setParent(nullptr);  // keeps the world position
  EXPECT_NEAR(child->position().x, 10.f - 2.f * std::sin(60.f * kDegToRad), 1e-4);
  EXPECT_NEAR(child->rotationZ(), 60.f, 1e-3);
}

// World transforms are cached; a move, turn or scale anywhere in a chain after its caches were read
// must give what a freshly built chain with the same values gives.
TEST_F(EngineTest, CachedTransformsFollowEveryKindOfWrite) {
  GameObject* chain[3] = {};
  load([&](Scene& s) {
    chain[0] = &s.createObject("root");
    chain[1] = &s.createObject("mid", chain[0]);
    chain[2] = &s.createObject("leaf", chain[1]);
  });
  auto fresh = [&] {
    GameObject* copy[3] = {};
    for (int i = 0; i < 3; ++i) {
      copy[i] = &scene().createObject("copy", i ? copy[i - 1] : nullptr);
      copy[i]->setLocalScale(chain[i]->localScale());
      copy[i]->setLocalEulerAngles(chain[i]->localEulerAngles());
      copy[i]->setLocalPosition(chain[i]->localPosition());
    }
    return copy[2];
  };
  auto expectSame = [&](const char* after) {
    GameObject* copy = fresh();
    Affine want = copy->localToWorld(), got = chain[2]->localToWorld();
    // The world angle is cached too; it is read here, so the next write must drop it.
    EXPECT_NEAR(chain[2]->rotationZ(), copy->rotationZ(), 1e-3) << after;
    EXPECT_NEAR(got.t.x, want.t.x, 1e-4) << after;
    EXPECT_NEAR(got.t.y, want.t.y, 1e-4) << after;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(got.m[i][j], want.m[i][j], 1e-5) << after;
  };
  chain[2]->setLocalPosition({1, 0, 0});
  expectSame("leaf moved");
  chain[0]->setLocalEulerAngles({0, 0, 30});
  expectSame("root turned");
  chain[1]->setLocalPosition({0, 2, 0});
  expectSame("mid moved under a turned root");
  chain[1]->setLocalScale({2, 0.5f, 1});
  expectSame("mid scaled");
  chain[0]->setPosition({5, -1, 0});
  expectSame("root placed in the world");
  chain[2]->setPosition({3, 3, 0});
  expectSame("leaf placed in the world");
  EXPECT_NEAR(chain[2]->position().x, 3.f, 1e-4);
  chain[1]->setLocalEulerAngles({0, 0, 75});
  chain[0]->setPosition({-2, 4, 0});
  expectSame("root moved over a turned mid");
  chain[2]->translate({0, 1, 0});
  expectSame("leaf translated under turns about z");
  chain[1]->setLocalEulerAngles({0, 40, 10});
  chain[2]->translate({0, 1, 0});
  expectSame("leaf translated under a mid turned about y");
  chain[1]->setLocalEulerAngles({0, 0, 75});
  chain[1]->setLocalScale({1, 1, 1});  // a world angle is the parents' angles plus its own
  chain[2]->setPose({1, -2, 0}, 100);
  expectSame("leaf placed and turned at once");
  EXPECT_NEAR(chain[2]->position().x, 1.f, 1e-4);
  EXPECT_NEAR(chain[2]->rotationZ(), 100.f, 1e-3);
}

// Translating in an object's own space goes along its turned axes, unscaled.
TEST_F(EngineTest, TranslateInOwnSpaceFollowsTheTurnNotTheScale) {
  GameObject *root = nullptr, *leaf = nullptr;
  load([&](Scene& s) {
    root = &s.createObject("root");
    leaf = &s.createObject("leaf", root);
  });
  struct Case {
    const char* name;
    Vec3 rootTurn, rootScale, leafTurn;
    Vec3 want;  // where (1, 2, 0) along the leaf's own axes takes it, from the origin
  };
  const float c = std::cos(30.f * kDegToRad), sn = std::sin(30.f * kDegToRad);
  const Case cases[] = {
      {"unturned", {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {1, 2, 0}},
      {"scaled only", {0, 0, 0}, {3, 0.5f, 1}, {0, 0, 0}, {1, 2, 0}},
      {"turned about z in two steps", {0, 0, 20}, {2, 2, 1}, {0, 0, 10}, {c - 2 * sn, sn + 2 * c, 0}},
      {"turned back past zero", {0, 0, -20}, {1, 1, 1}, {0, 0, -10}, {c + 2 * sn, -sn + 2 * c, 0}},
  };
  for (const Case& k : cases) {
    root->setLocalEulerAngles(k.rootTurn);
    root->setLocalScale(k.rootScale);
    leaf->setLocalEulerAngles(k.leafTurn);
    leaf->setPosition({0, 0, 0});
    leaf->translate({1, 2, 0});
    const Vec3 p = leaf->position();
    EXPECT_NEAR(p.x, k.want.x, 1e-4) << k.name;
    EXPECT_NEAR(p.y, k.want.y, 1e-4) << k.name;
    EXPECT_NEAR(p.z, k.want.z, 1e-4) << k.name;
  }
}

// A transform watcher hears writes to its object and to any ancestor, also after its object moved to
// another parent, and no longer once it is taken off.
TEST_F(EngineTest, TransformWatchersHearWritesFromAboveWhereverTheyHang) {
  struct Counter final : TransformWatcher {
    int heard = 0;
    void transformSet(TransformChange) override { ++heard; }
  };
  GameObject *a = nullptr, *b = nullptr, *leaf = nullptr;
  load([&](Scene& s) {
    a = &s.createObject("a");
    b = &s.createObject("b");
    GameObject& mid = s.createObject("mid", a);
    leaf = &s.createObject("leaf", &mid);
    s.createObject("sibling", a);
  });
  Counter counter;
  leaf->setTransformWatcher(&counter);
  a->setLocalPosition({1, 0, 0});
  EXPECT_EQ(counter.heard, 1);
  b->setLocalPosition({1, 0, 0});
  EXPECT_EQ(counter.heard, 1) << "another tree";
  leaf->setParent(b);
  const int afterMove = counter.heard;
  a->setLocalPosition({2, 0, 0});
  EXPECT_EQ(counter.heard, afterMove) << "the old parent no longer reaches it";
  b->setLocalEulerAngles({0, 0, 30});
  EXPECT_EQ(counter.heard, afterMove + 1);
  leaf->setTransformWatcher(nullptr);
  b->setLocalPosition({3, 0, 0});
  EXPECT_EQ(counter.heard, afterMove + 1);
}

// Hooks are found through intermediate bases: a type that inherits its step still steps.
TEST_F(EngineTest, HooksInheritedFromABaseComponentAreCalled) {
  struct Stepper : Probe {};
  Probe* p = nullptr;
  load([&](Scene& s) { p = &s.createObject("o").addComponent<Stepper>(); });
  frames(5, 0.02f);
  EXPECT_GT(p->steps, 0);
  EXPECT_EQ(p->frames, 5);
}

TEST_F(EngineTest, TemplatesBuildFreshTreesAtAPosition) {
  engine.registerTemplate("thing", [](Scene& s, GameObject* parent) -> GameObject& {
    GameObject& root = s.createObject("thing", parent);
    s.createObject("part", &root).setLocalPosition({1, 0, 0});
    return root;
  });
  GameObject* holder = nullptr;
  load([&](Scene& s) { holder = &s.createObject("holder"); });
  holder->setLocalPosition({5, 5, 0});
  GameObject* a = scene().instantiate("thing", {2, 3, 0}, {0, 0, 180});
  GameObject* b = scene().instantiate("thing", {0, 0, 0}, {}, holder);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_NEAR(a->child(0)->position().x, 1.f, 1e-5);
  EXPECT_EQ(b->parent(), holder);
  EXPECT_NEAR(b->localPosition().x, -5.f, 1e-5) << "placed at the world position given";
  EXPECT_EQ(scene().instantiate("no such thing"), nullptr);
}

TEST_F(EngineTest, SameSeedGivesTheSameRandomSequencePerScene) {
  auto draws = [](std::uint64_t seed) {
    Engine e(EngineConfig{seed});
    e.registerScene(0, "s", [](Scene&) {});
    e.loadSceneNow(0);
    std::vector<int> out;
    for (int i = 0; i < 20; ++i) out.push_back(e.scene()->random().range(0, 3));
    return out;
  };
  EXPECT_EQ(draws(7), draws(7));
  EXPECT_NE(draws(7), draws(8));
  auto d = draws(7);
  for (int v : d) EXPECT_TRUE(v >= 0 && v < 3);
}

TEST_F(EngineTest, FieldsAreReadableAndWritableByName) {
  Probe* p = nullptr;
  load([&](Scene& s) { p = &s.createObject("a").addComponent<Probe>(); });
  const Field* steps = p->type().findField("steps");
  ASSERT_NE(steps, nullptr);
  EXPECT_TRUE(steps->set(*p, Value{12}));
  EXPECT_EQ(std::get<int>(steps->get(*p)), 12);
  EXPECT_FALSE(steps->set(*p, Value{std::string("x")}));
  EXPECT_EQ(p->type().findField("nope"), nullptr);
}


// ---- dormant components -------------------------------------------------------------------------

// The labels of the probes that stepped in the last frame, in walk order.
std::vector<std::string> stepsIn(const std::vector<std::string>& events) {
  std::vector<std::string> out;
  for (const std::string& e : events)
    if (e.size() > 5 && e.ends_with(".step")) out.push_back(e.substr(0, e.size() - 5));
  return out;
}

// Wakes its sleepers when told to; counts how often the walk asks.
struct TestWaker final : StepWaker {
  std::vector<Component*> due;
  int asked = 0;
  void wakeDue() override {
    ++asked;
    for (Component* c : due) c->wake();
    due.clear();
  }
};

// Three probes a, b, c on a parent; b sleeps one way and is woken another, and steps again in its
// own place between a and c.
TEST_F(EngineTest, DormantComponentSkipsStepsInItsPlaceUntilWoken) {
  struct Case {
    const char* name;
    std::function<void(Probe&, TestWaker&)> sleep;
    std::function<void(Probe&, TestWaker&)> rouse;  // null: it wakes by itself
    int sleptSteps;  // steps it sleeps through before it steps again (rouse after 3)
  };
  const std::vector<Case> cases{
      {"until a step", [](Probe& p, TestWaker&) { p.sleepSteps(p.time().stepCount + 4); }, nullptr, 4},
      {"until a step already past", [](Probe& p, TestWaker&) { p.sleepSteps(0); }, nullptr, 0},
      {"wake call", [](Probe& p, TestWaker&) { p.sleepSteps(); }, [](Probe& p, TestWaker&) { p.wake(); }, 3},
      {"parent moved", [](Probe& p, TestWaker&) { p.sleepSteps(Component::kNoStep, nullptr, true); },
       [](Probe& p, TestWaker&) { p.gameObject().parent()->setLocalPosition({1, 2, 0}); }, 3},
      {"parent turned", [](Probe& p, TestWaker&) { p.sleepSteps(Component::kNoStep, nullptr, true); },
       [](Probe& p, TestWaker&) { p.gameObject().parent()->setLocalEulerAngles({0, 0, 10}); }, 3},
      {"moved itself", [](Probe& p, TestWaker&) { p.sleepSteps(Component::kNoStep, nullptr, true); },
       [](Probe& p, TestWaker&) { p.gameObject().setLocalPosition({0, 1, 0}); }, 3},
      {"a field written by name", [](Probe& p, TestWaker&) { p.sleepSteps(); },
       [](Probe& p, TestWaker&) { p.type().findField("label")->set(p, Value{std::string("b")}); }, 3},
      {"its waker", [](Probe& p, TestWaker& w) { p.sleepSteps(Component::kNoStep, &w); },
       [](Probe& p, TestWaker& w) { w.due.push_back(&p); }, 3},
      // A wake between steps with a sleep that no step ends: the step right after it runs.
      {"step far away, wake call", [](Probe& p, TestWaker&) { p.sleepSteps(p.time().stepCount + 1000); },
       [](Probe& p, TestWaker&) { p.wake(); }, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    events.clear();
    Probe* b = nullptr;
    load([&](Scene& s) {
      GameObject& parent = s.createObject("parent");
      for (const char* label : {"a", "b", "c"}) {
        Probe& p = s.createObject(label, &parent).addComponent<Probe>();
        p.label = label;
        if (p.label == "b") b = &p;
      }
    });
    frames(1, 0.02f);
    TestWaker waker;
    c.sleep(*b, waker);
    int slept = 0;
    for (int frame = 0; frame < 10; ++frame) {
      if (frame == 3 && c.rouse) c.rouse(*b, waker);
      events.clear();
      frames(1, 0.02f);
      const std::vector<std::string> walked = stepsIn(events);
      if (walked == std::vector<std::string>{"a", "b", "c"}) break;
      ASSERT_EQ(walked, (std::vector<std::string>{"a", "c"}));
      ++slept;
    }
    EXPECT_EQ(slept, c.sleptSteps);
    EXPECT_FALSE(b->dormant());
    events.clear();
    frames(1, 0.02f);
    EXPECT_EQ(stepsIn(events), (std::vector<std::string>{"a", "b", "c"})) << "awake for good";
  }
}

// Sleeping changes nothing else: a component put to sleep before its start still starts; one
// switched off or on an inactive object while asleep gets no steps after a wake until it is live
// again; its step time runs on through its sleep but not while it is off; one removed while asleep
// goes like any other. A shared waker is asked once a step, and only while a live sleeper names it.
TEST_F(EngineTest, DormantComponentStartsSwitchesAndGoesLikeAnyOther) {
  TestWaker waker;
  Probe *early = nullptr, *off = nullptr, *gone = nullptr, *after = nullptr;
  GameObject* holder = nullptr;
  load([&](Scene& s) {
    early = &s.createObject("early").addComponent<Probe>();
    early->label = "early";
    early->sleepSteps(Component::kNoStep, &waker);
    holder = &s.createObject("holder");
    off = &holder->addComponent<Probe>();
    off->label = "off";
    gone = &s.createObject("gone").addComponent<Probe>();
    gone->label = "gone";
    after = &s.createObject("after").addComponent<Probe>();
    after->label = "after";
  });
  frames(1, 0.02f);
  EXPECT_TRUE(early->started()) << "started although asleep";
  EXPECT_EQ(early->steps, 0);
  EXPECT_EQ(waker.asked, 1);
  EXPECT_DOUBLE_EQ(early->lastStepTime(), engine.fixedTime()) << "slept through the step it was walked in";

  off->sleepSteps(Component::kNoStep, &waker);
  gone->sleepSteps(Component::kNoStep, &waker);
  frames(2, 0.02f);
  EXPECT_EQ(waker.asked, 3) << "once a step, however many sleep";

  // Off while asleep, then woken: still no steps, and its step time stands still.
  off->enabled = false;
  const double offAt = off->lastStepTime();
  const int offSteps = off->steps;
  off->wake();
  frames(3, 0.02f);
  EXPECT_EQ(off->steps, offSteps);
  EXPECT_EQ(off->lastStepTime(), offAt);
  off->enabled = true;
  frames(1, 0.02f);
  EXPECT_EQ(off->steps, offSteps + 1);

  // Inactive while asleep: neither stepped nor asked for; back and awake, it steps.
  holder->setActive(false);
  off->sleepSteps(Component::kNoStep, &waker);
  early->wake();
  gone->gameObject().destroy();
  events.clear();
  frames(1, 0.02f);
  EXPECT_EQ(stepsIn(events), (std::vector<std::string>{"early", "after"}));
  EXPECT_NE(std::find(events.begin(), events.end(), "gone.destroy"), events.end());
  const int asked = waker.asked;
  frames(2, 0.02f);
  EXPECT_EQ(waker.asked, asked) << "no live sleeper names it";
  holder->setActive(true);
  frames(1, 0.02f);
  EXPECT_EQ(waker.asked, asked + 1);
  waker.due.push_back(off);
  events.clear();
  frames(1, 0.02f);
  EXPECT_EQ(stepsIn(events), (std::vector<std::string>{"early", "off", "after"})) << "woken in the step it was asked in";
}

}  // namespace
}  // namespace mopo
