// A collider follows its object into and out of a body's hierarchy, including when an ancestor is the
// one reparented, and a static collider that is only moved keeps its body.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"

namespace mopo {
namespace {

struct World {
  Engine engine;
  GameObject* bike = nullptr;   // a falling body
  GameObject* holder = nullptr; // a plain object with a collider child
  GameObject* coin = nullptr;   // the collider

  World() {
    engine.registerScene(0, "reparent", [this](Scene& s) {
      bike = &s.createObject("bike");
      bike->setPosition({0, 10});
      bike->addComponent<Rigidbody2D>();
      bike->addComponent<BoxCollider2D>(Vec2{1, 1});
      holder = &s.createObject("holder");
      holder->setPosition({5, 0});
      coin = &s.createObject("coin", holder);
      coin->addComponent<CircleCollider2D>(0.3f).setTrigger(true);
    });
    engine.loadSceneNow(0);
    engine.frame(0.02f);
  }
  Collider2D& collider() const { return *coin->getComponent<Collider2D>(); }
};

TEST(ColliderReparent, JoinsAndLeavesABodyWhenItsObjectOrAnAncestorMoves) {
  struct Case {
    const char* name;
    bool moveAncestor;  // reparent the coin's parent rather than the coin itself
  };
  for (Case c : {Case{"object", false}, Case{"ancestor", true}}) {
    SCOPED_TRACE(c.name);
    World w;
    Rigidbody2D* body = w.bike->getComponent<Rigidbody2D>();
    GameObject& moved = c.moveAncestor ? *w.holder : *w.coin;
    ASSERT_EQ(w.collider().attachedRigidbody(), nullptr);

    moved.setParent(w.bike);
    w.engine.frame(0.02f);
    EXPECT_EQ(w.collider().attachedRigidbody(), body);
    EXPECT_EQ(w.collider().body(), body->body());

    moved.setParent(nullptr);
    w.engine.frame(0.02f);
    EXPECT_EQ(w.collider().attachedRigidbody(), nullptr);
    ASSERT_NE(w.collider().body(), nullptr);
    EXPECT_EQ(w.collider().body()->GetType(), b2_staticBody);
    // Back on a body of its own, it stays where it was left while the bike falls on.
    Vec2 left = w.coin->position().xy();
    for (int i = 0; i < 10; ++i) w.engine.frame(0.02f);
    EXPECT_NEAR(w.collider().body()->GetPosition().x, left.x, 1e-4f);
    EXPECT_NEAR(w.collider().body()->GetPosition().y, left.y, 1e-4f);
  }
}

TEST(ColliderReparent, AMovedStaticColliderKeepsItsBodyAndFollows) {
  World w;
  b2Body* own = w.collider().body();
  for (int i = 1; i <= 20; ++i) {
    w.coin->setLocalPosition({0, 0.05f * static_cast<float>(i), 0});
    w.engine.frame(0.02f);
  }
  EXPECT_EQ(w.collider().body(), own);
  EXPECT_NEAR(own->GetPosition().x, 5.f, 1e-5f);
  EXPECT_NEAR(own->GetPosition().y, 1.f, 1e-5f);
}

}  // namespace
}  // namespace mopo
