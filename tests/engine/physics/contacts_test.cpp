// Contact callbacks as components hear them, through real engine frames and real Box2D.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"

namespace mopo {
namespace {

// Counts what it hears; remembers the last enter.
class ContactProbe : public Component {
  MOPO_COMPONENT(ContactProbe)
 public:
  int enters = 0, stays = 0, exits = 0, triggerEnters = 0, triggerExits = 0;
  std::vector<std::int64_t> stayStepList;
  Collision2D lastEnter;
  Collider2D* lastTrigger = nullptr;

  void onCollisionEnter(const Collision2D& c) override {
    ++enters;
    lastEnter = c;
  }
  void onCollisionStay(const Collision2D&) override {
    ++stays;
    stayStepList.push_back(time().stepCount);
  }
  void onCollisionExit(const Collision2D&) override { ++exits; }
  void onTriggerEnter(Collider2D& other) override {
    ++triggerEnters;
    lastTrigger = &other;
  }
  void onTriggerExit(Collider2D&) override { ++triggerExits; }
};

const TypeInfo& ContactProbe::staticType() {
  static const TypeInfo t = TypeBuilder<ContactProbe>("ContactProbe").field("enters", &ContactProbe::enters).build();
  return t;
}

class ContactsTest : public ::testing::Test {
 protected:
  void load(SceneBuilder build) {
    engine.registerScene(0, "contacts", std::move(build));
    engine.loadSceneNow(0);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(1.f / 60.f);
  }
  // A static ground box whose top is at y = 0.
  static GameObject& ground(Scene& s, int layer = 0) {
    GameObject& g = s.createObject("ground");
    g.setLayer(layer);
    g.setPosition({0, -0.5f});
    g.addComponent<BoxCollider2D>(Vec2{40, 1});
    return g;
  }
  static GameObject& ball(Scene& s, Vec2 at, int layer = 0) {
    GameObject& b = s.createObject("ball");
    b.setLayer(layer);
    b.setPosition(at);
    b.addComponent<Rigidbody2D>();
    b.addComponent<CircleCollider2D>(0.5f);
    return b;
  }
  Scene& scene() { return *engine.scene(); }
  // A ball resting on the ground at x = 0 and a trigger of radius 0.5 far from it, at (25, 1).
  std::pair<GameObject*, ContactProbe*> loadFarTrigger() {
    GameObject* zone = nullptr;
    ContactProbe* probe = nullptr;
    load([&](Scene& s) {
      ground(s);
      ball(s, {0, 0.5f});
      zone = &s.createObject("zone");
      zone->setPosition({25, 1});
      zone->addComponent<CircleCollider2D>(0.5f).setTrigger(true);
      probe = &zone->addComponent<ContactProbe>();
    });
    return {zone, probe};
  }

  Engine engine;
};

TEST_F(ContactsTest, ColliderObjectAndBodyObjectBothHearCollisionsAndTriggers) {
  ContactProbe *bodyProbe = nullptr, *shellProbe = nullptr, *groundProbe = nullptr, *zoneProbe = nullptr;
  Rigidbody2D* rb = nullptr;
  Collider2D *shellCollider = nullptr, *groundCollider = nullptr;
  load([&](Scene& s) {
    GameObject& g = ground(s);
    groundProbe = &g.addComponent<ContactProbe>();
    groundCollider = g.getComponent<Collider2D>();
    GameObject& zone = s.createObject("zone");
    zone.setPosition({0, 1.5f});
    zone.addComponent<BoxCollider2D>(Vec2{4, 0.5f}).setTrigger(true);
    zoneProbe = &zone.addComponent<ContactProbe>();

    GameObject& body = s.createObject("body");
    body.setPosition({0, 3});
    rb = &body.addComponent<Rigidbody2D>();
    bodyProbe = &body.addComponent<ContactProbe>();
    GameObject& shell = s.createObject("shell", &body);  // the collider sits on a child object
    shellCollider = &shell.addComponent<CircleCollider2D>(0.5f);
    shellProbe = &shell.addComponent<ContactProbe>();
  });
  EXPECT_EQ(shellCollider->attachedRigidbody(), rb);

  frames(90);  // falls through the zone and lands
  for (ContactProbe* p : {bodyProbe, shellProbe}) {
    EXPECT_EQ(p->triggerEnters, 1);
    EXPECT_EQ(p->triggerExits, 1);
    EXPECT_EQ(p->enters, 1);
    EXPECT_EQ(p->exits, 0);
    EXPECT_EQ(p->lastEnter.collider, groundCollider);
    EXPECT_EQ(p->lastEnter.rigidbody, nullptr) << "the ground has no Rigidbody2D";
    EXPECT_EQ(p->lastEnter.ownRigidbody, rb);
    EXPECT_GT(p->lastEnter.normal.y, 0.99f) << "normal points from the ground up to the ball";
    EXPECT_GE(p->lastEnter.pointCount, 1);
    EXPECT_GT(p->lastEnter.relativeVelocity.y, 1.f) << "the ground comes up at the falling ball";
  }
  EXPECT_EQ(groundProbe->enters, 1);
  EXPECT_EQ(groundProbe->lastEnter.collider, shellCollider);
  EXPECT_EQ(groundProbe->lastEnter.rigidbody, rb);
  EXPECT_EQ(groundProbe->lastEnter.gameObject->name(), "shell");
  EXPECT_LT(groundProbe->lastEnter.normal.y, -0.99f);
  EXPECT_EQ(zoneProbe->triggerEnters, 1);
  EXPECT_EQ(zoneProbe->lastTrigger, shellCollider);
  EXPECT_EQ(zoneProbe->enters + zoneProbe->stays, 0) << "a trigger pair is no collision";
}

TEST_F(ContactsTest, StayArrivesEveryStepWhileTouchingAndStopsAfterExit) {
  ContactProbe* probe = nullptr;
  GameObject* b = nullptr;
  load([&](Scene& s) {
    ground(s);
    b = &ball(s, {0, 0.6f});
    probe = &b->addComponent<ContactProbe>();
  });
  frames(60);
  ASSERT_EQ(probe->enters, 1);
  // One stay per step from the step it began, none missing.
  ASSERT_FALSE(probe->stayStepList.empty());
  for (std::size_t i = 1; i < probe->stayStepList.size(); ++i)
    EXPECT_EQ(probe->stayStepList[i], probe->stayStepList[i - 1] + 1);
  EXPECT_EQ(probe->stayStepList.back(), engine.time().stepCount - 1);

  // Lift it away and hold it there: the pair ends once, and stays stop.
  auto* rb = b->getComponent<Rigidbody2D>();
  rb->setGravityScale(0);
  rb->setVelocity({0, 0});
  b->setPosition({0, 5});
  frames(3);
  EXPECT_EQ(probe->exits, 1);
  int stays = probe->stays;
  frames(30);
  EXPECT_EQ(probe->stays, stays);
  EXPECT_EQ(probe->exits, 1);
}

// Scaling or turning a trigger every frame (a pickup shrinking away): a body resting inside stays one
// unbroken overlap, and a grown trigger reaches what it did not before.
TEST_F(ContactsTest, ReshapingATriggerKeepsItsOverlapsAndTakesTheNewSize) {
  GameObject *zone = nullptr, *inside = nullptr;
  ContactProbe *zoneProbe = nullptr, *farProbe = nullptr;
  load([&](Scene& s) {
    ground(s);
    inside = &ball(s, {0, 0.5f});
    farProbe = &ball(s, {3.f, 0.5f}).addComponent<ContactProbe>();
    zone = &s.createObject("zone");
    zone->setPosition({0, 1});
    zone->addComponent<CircleCollider2D>(1.f).setTrigger(true);
    zoneProbe = &zone->addComponent<ContactProbe>();
  });
  frames(10);
  ASSERT_EQ(zoneProbe->triggerEnters, 1);
  for (int i = 0; i < 12; ++i) {  // short of the balls falling asleep, which ends their updates
    zone->setLocalScale({1.f + 0.01f * static_cast<float>(i), 1.f + 0.01f * static_cast<float>(i), 1});
    zone->setLocalEulerAngles({0, 0, 5.f * static_cast<float>(i)});
    frames(1);
  }
  EXPECT_EQ(zoneProbe->triggerEnters, 1) << "the resting ball never left";
  EXPECT_EQ(zoneProbe->triggerExits, 0);
  EXPECT_EQ(farProbe->triggerEnters, 0);
  zone->setLocalScale({3, 3, 1});  // radius 3 now takes in the ball at x = 3
  frames(2);
  EXPECT_EQ(farProbe->triggerEnters, 1);
  EXPECT_EQ(zoneProbe->triggerEnters, 2);
  (void)inside;
}

// A trigger moved by its transform is met by bodies and casts where it is now, however far from any
// body it was moved.
TEST_F(ContactsTest, AMovedTriggerIsMetAndCastWhereItIsNow) {
  auto [zone, probe] = loadFarTrigger();
  frames(3);
  zone->setPosition({35, 1});
  frames(1);
  PhysicsWorld& physics = scene().physics();
  EXPECT_FALSE(physics.lineCast({25, 5}, {25, -5})) << "nothing is left where it was";
  auto hit = physics.lineCast({35, 5}, {35, -5});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->gameObject, zone);

  for (float x = 30; x >= 0; x -= 2) {  // slides over to the resting ball
    zone->setPosition({x, 1});
    frames(1);
  }
  EXPECT_EQ(probe->triggerEnters, 1);
  zone->setPosition({-60, 1});  // and away at once
  frames(2);
  EXPECT_EQ(probe->triggerExits, 1);
  zone->setPosition({0, 0.6f});  // and back, onto the ball
  frames(2);
  EXPECT_EQ(probe->triggerEnters, 2);
}

// A trigger grown or shrunk far from every body waits to tell Box2D, yet casts and bodies meet it at
// its size of the moment.
TEST_F(ContactsTest, ATriggerResizedFarFromBodiesIsMetAtItsNewSize) {
  auto [zone, probe] = loadFarTrigger();
  frames(3);
  PhysicsWorld& physics = scene().physics();
  zone->setLocalScale({4, 4, 1});  // radius 2
  frames(1);
  auto hit = physics.lineCast({26.5f, 5}, {26.5f, -5});
  ASSERT_TRUE(hit) << "the grown edge is there";
  EXPECT_EQ(hit->gameObject, zone);
  zone->setLocalScale({0.5f, 0.5f, 1});  // radius 0.25
  frames(1);
  EXPECT_FALSE(physics.lineCast({25.4f, 5}, {25.4f, -5})) << "nothing is left of the old size";

  zone->setPosition({0, 1.5f});  // small, just above the resting ball's top
  frames(2);
  EXPECT_EQ(probe->triggerEnters, 0);
  zone->setPosition({40, 1.5f});
  frames(1);
  zone->setLocalScale({2, 2, 1});  // grown away from the ball, then brought back: reaches it now
  zone->setPosition({0, 1.5f});
  frames(2);
  EXPECT_EQ(probe->triggerEnters, 1);
}

// A wheel rolling along a ground of many short edges touches one collider the whole way: crossing
// from one edge to the next is neither an exit nor a new enter, and it hears one stay per step.
TEST_F(ContactsTest, RollingAcrossChainEdgesIsOneUnbrokenContact) {
  ContactProbe* probe = nullptr;
  GameObject* b = nullptr;
  load([&](Scene& s) {
    std::vector<Vec2> chain;
    for (float x = 40; x >= -5; x -= 0.5f) chain.push_back({x, 0});
    s.createObject("ground").addComponent<EdgeCollider2D>(std::move(chain));
    b = &ball(s, {0, 0.5f});
    probe = &b->addComponent<ContactProbe>();
  });
  frames(10);
  b->getComponent<Rigidbody2D>()->setVelocity({8, 0});
  const std::int64_t from = engine.time().stepCount;
  const int stays = probe->stays;
  frames(120);
  EXPECT_GT(b->position().x, 10.f) << "it rolled across many edges";
  EXPECT_EQ(probe->enters, 1);
  EXPECT_EQ(probe->exits, 0);
  EXPECT_EQ(probe->stays - stays, engine.time().stepCount - from);
}

// Layer 8 holds other riders' bikes: they pass through each other but not through the ground.
struct LayerCase {
  int ballLayer, groundLayer;
  bool collides;
};

class LayerTest : public ContactsTest, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(LayerTest, DefaultMatrixLetsOnlyLayerEightPassThroughItself) {
  const LayerCase c = GetParam();
  GameObject* b = nullptr;
  load([&](Scene& s) {
    ground(s, c.groundLayer);
    b = &ball(s, {0, 1.f}, c.ballLayer);
  });
  frames(60);
  if (c.collides) EXPECT_NEAR(b->position().y, 0.5f, 0.05f);
  else EXPECT_LT(b->position().y, -1.f);
}

INSTANTIATE_TEST_SUITE_P(Layers, LayerTest,
                         ::testing::Values(LayerCase{8, 8, false}, LayerCase{8, 0, true}, LayerCase{0, 8, true},
                                           LayerCase{3, 3, true}));

TEST_F(ContactsTest, LayerMatrixAndLayerChangesApplyToLivePairs) {
  GameObject* b = nullptr;
  load([&](Scene& s) {
    ground(s, 2);
    b = &ball(s, {0, 0.6f}, 5);
  });
  frames(30);
  EXPECT_NEAR(b->position().y, 0.5f, 0.05f);
  scene().physics().setLayerCollision(2, 5, false);  // resting pair is judged again
  frames(30);
  EXPECT_LT(b->position().y, 0.f);

  // Moving the ball onto a layer that still collides catches it on a fresh ground below.
  load([&](Scene& s) {
    ground(s, 8);
    b = &ball(s, {0, 0.6f}, 8);
  });
  frames(12);  // sinking into the ground, which it passes through
  ASSERT_LT(b->position().y, 0.45f);
  b->setLayer(0);
  frames(40);
  EXPECT_GT(b->position().y, 0.f);
}

// Throws a packet out on the first hit: a body and collider made during delivery.
class Barrow : public Component {
  MOPO_COMPONENT(Barrow)
 public:
  GameObject* packet = nullptr;
  ContactProbe* packetProbe = nullptr;
  void onCollisionEnter(const Collision2D&) override {
    if (packet) return;
    packet = &scene().createObject("packet");
    packet->setPosition({3, 2});
    packet->addComponent<Rigidbody2D>().setVelocity({1, 0});
    packet->addComponent<BoxCollider2D>(Vec2{0.4f, 0.4f});
    packetProbe = &packet->addComponent<ContactProbe>();
  }
};

const TypeInfo& Barrow::staticType() {
  static const TypeInfo t = TypeBuilder<Barrow>("Barrow").build();
  return t;
}

TEST_F(ContactsTest, BodyCreatedDuringAContactCallbackIsSteppedAndCollides) {
  Barrow* barrow = nullptr;
  load([&](Scene& s) {
    ground(s);
    barrow = &ball(s, {0, 0.7f}).addComponent<Barrow>();
  });
  frames(20);
  ASSERT_NE(barrow->packet, nullptr);
  frames(60);
  EXPECT_GT(barrow->packet->position().x, 3.1f);
  EXPECT_NEAR(barrow->packet->position().y, 0.2f, 0.05f) << "landed on the ground";
  EXPECT_EQ(barrow->packetProbe->enters, 1);
}

// Destroys whatever it touches, and itself, from inside the callbacks.
class Wrecker : public Component {
  MOPO_COMPONENT(Wrecker)
 public:
  void onTriggerEnter(Collider2D& other) override {
    other.gameObject().destroy();
    gameObject().destroy();
  }
  void onCollisionEnter(const Collision2D& c) override { c.gameObject->destroy(); }
};

const TypeInfo& Wrecker::staticType() {
  static const TypeInfo t = TypeBuilder<Wrecker>("Wrecker").build();
  return t;
}

TEST_F(ContactsTest, DestroyingObjectsInCallbacksIsSafe) {
  Ref<GameObject> coin, b, g;
  ContactProbe* probe = nullptr;
  load([&](Scene& s) {
    g = &ground(s);
    GameObject& c = s.createObject("coin");
    c.setPosition({0, 2});
    c.addComponent<CircleCollider2D>(0.3f).setTrigger(true);
    c.addComponent<Wrecker>();
    coin = &c;
    // Falls through the coin (which removes both) ... and a second ball wrecks the ground on landing.
    b = &ball(s, {0, 3});
    GameObject& second = ball(s, {5, 1});
    second.addComponent<Wrecker>();
    probe = &second.addComponent<ContactProbe>();
  });
  frames(120);
  EXPECT_FALSE(coin);
  EXPECT_FALSE(b);
  EXPECT_FALSE(g);
  EXPECT_EQ(probe->enters, 1);
  EXPECT_EQ(probe->exits, 0) << "a removed collider gives no exit";
}

TEST_F(ContactsTest, InactiveObjectsAreOutOfTheSimulationAndHearNothing) {
  GameObject* b = nullptr;
  ContactProbe* probe = nullptr;
  ContactProbe* groundProbe = nullptr;
  load([&](Scene& s) {
    groundProbe = &ground(s).addComponent<ContactProbe>();
    b = &ball(s, {0, 2});
    probe = &b->addComponent<ContactProbe>();
  });
  frames(10);
  b->setActive(false);
  float y = b->position().y;
  frames(60);
  EXPECT_EQ(b->position().y, y) << "a disabled body does not fall";
  EXPECT_FALSE(b->getComponent<Rigidbody2D>()->isSimulated());
  EXPECT_EQ(groundProbe->enters, 0);

  b->setActive(true);
  frames(60);
  EXPECT_NEAR(b->position().y, 0.5f, 0.05f);
  EXPECT_EQ(probe->enters, 1);

  // Going inactive while touching ends the pair: the ground hears the exit, the ball does not.
  b->setActive(false);
  frames(2);
  EXPECT_EQ(groundProbe->exits, 1);
  EXPECT_EQ(probe->exits, 0);
}

}  // namespace
}  // namespace mopo
