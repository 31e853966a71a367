// Line casts and one-sided edge chains.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"

namespace mopo {
namespace {

class QueriesTest : public ::testing::Test {
 protected:
  void load(SceneBuilder build) {
    engine.registerScene(0, "queries", std::move(build));
    engine.loadSceneNow(0);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(1.f / 60.f);
  }
  PhysicsWorld& physics() { return engine.scene()->physics(); }

  Engine engine;
};

TEST_F(QueriesTest, LineCastReportsTheFirstColliderAlongTheLineTriggersIncluded) {
  Collider2D *zone = nullptr, *wall = nullptr, *far = nullptr;
  load([&](Scene& s) {
    GameObject& z = s.createObject("zone");
    z.setPosition({3, 0});
    zone = &z.addComponent<BoxCollider2D>(Vec2{1, 4});
    zone->setTrigger(true);
    GameObject& w = s.createObject("wall");
    w.setPosition({6, 0});
    w.setLayer(4);
    wall = &w.addComponent<BoxCollider2D>(Vec2{1, 4});
    GameObject& f = s.createObject("far");
    f.setPosition({9, 0});
    f.addComponent<Rigidbody2D>(BodyType2D::Kinematic);
    far = &f.addComponent<CircleCollider2D>(0.5f);
  });
  // Far end first in creation order means nothing: the closest is reported.
  auto hit = physics().lineCast({0, 0}, {20, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, zone);
  EXPECT_TRUE(hit->isTrigger);
  EXPECT_NEAR(hit->point.x, 2.5f, 0.02f);
  EXPECT_NEAR(hit->normal.x, -1, 1e-4);
  EXPECT_NEAR(hit->fraction, 2.5f / 20, 1e-3);

  // Back to front: the kinematic body's circle, with its body.
  hit = physics().lineCast({20, 0}, {0, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, far);
  EXPECT_EQ(hit->rigidbody, far->attachedRigidbody());
  EXPECT_EQ(hit->gameObject->name(), "far");
  EXPECT_FALSE(hit->isTrigger);

  // A mask without layer 0 sees only the wall on layer 4; a short cast sees nothing.
  hit = physics().lineCast({0, 0}, {20, 0}, 1u << 4);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, wall);
  EXPECT_FALSE(physics().lineCast({0, 0}, {2, 0}));
  EXPECT_FALSE(physics().lineCast({0, 0}, {0, 0}));

  // Inactive objects are not seen.
  zone->gameObject().setActive(false);
  hit = physics().lineCast({0, 0}, {20, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, wall);
}

// Whatever switches a collider off or on between two casts, with no step between them, the second
// cast already sees it.
TEST_F(QueriesTest, ACastSeesSwitchesMadeSinceTheLastCast) {
  struct Switch {
    const char* name;
    void (*off)(Collider2D&);
    void (*on)(Collider2D&);
  };
  const Switch switches[] = {
      {"component", [](Collider2D& c) { c.enabled = false; }, [](Collider2D& c) { c.enabled = true; }},
      {"object", [](Collider2D& c) { c.gameObject().setActive(false); },
       [](Collider2D& c) { c.gameObject().setActive(true); }},
      {"parent", [](Collider2D& c) { c.gameObject().parent()->setActive(false); },
       [](Collider2D& c) { c.gameObject().parent()->setActive(true); }},
      {"layer", [](Collider2D& c) { c.gameObject().setLayer(5); }, [](Collider2D& c) { c.gameObject().setLayer(0); }},
  };
  Collider2D* zone = nullptr;
  load([&](Scene& s) {
    GameObject& holder = s.createObject("holder");
    GameObject& z = s.createObject("zone", &holder);
    z.setPosition({3, 0});
    zone = &z.addComponent<BoxCollider2D>(Vec2{1, 4});
  });
  frames(1);
  const std::uint32_t layer0 = 1u;
  for (const Switch& sw : switches) {
    ASSERT_TRUE(physics().lineCast({0, 0}, {20, 0}, layer0)) << sw.name;
    sw.off(*zone);
    EXPECT_FALSE(physics().lineCast({0, 0}, {20, 0}, layer0)) << sw.name << " off";
    sw.on(*zone);
    EXPECT_TRUE(physics().lineCast({0, 0}, {20, 0}, layer0)) << sw.name << " on again";
  }
}

// A trigger waiting for Box2D to learn its pose, moved between two casts with no step between them:
// the second cast meets it where it now is, whether its object, its parent or an object that also
// holds a solid collider (and so hears every move) was moved.
TEST_F(QueriesTest, ACastSeesMovesMadeSinceTheLastCast) {
  struct Move {
    const char* name;
    bool solidToo;
    void (*to)(GameObject& zone, float x);
  };
  const Move moves[] = {
      {"object", false, [](GameObject& z, float x) { z.setPosition({x, z.position().y}); }},
      {"parent", false, [](GameObject& z, float x) { z.parent()->setPosition({x, z.parent()->position().y}); }},
      {"object with a solid collider", true, [](GameObject& z, float x) { z.setPosition({x, z.position().y}); }},
  };
  std::vector<GameObject*> zones;
  load([&](Scene& s) {
    float y = 0;
    for (const Move& m : moves) {
      GameObject& holder = s.createObject("holder");
      holder.setPosition({0, y});
      GameObject& z = s.createObject(m.name, &holder);
      z.addComponent<CircleCollider2D>(1.f).setTrigger(true);
      if (m.solidToo) z.addComponent<BoxCollider2D>(Vec2{0.5f, 0.5f});
      zones.push_back(&z);
      y += 10;
    }
  });
  frames(1);
  for (std::size_t i = 0; i < zones.size(); ++i) {
    GameObject& z = *zones[i];
    const float y = z.position().y;
    auto castAt = [&](float x) { return physics().lineCast({x, y + 4}, {x, y - 4}); };
    moves[i].to(z, 5);
    ASSERT_FALSE(castAt(20)) << moves[i].name;  // every waiting trigger checked, none there
    moves[i].to(z, 20);
    auto hit = castAt(20);
    ASSERT_TRUE(hit) << moves[i].name;
    EXPECT_EQ(hit->gameObject, &z) << moves[i].name;
    EXPECT_TRUE(hit->isTrigger) << moves[i].name;
    EXPECT_FALSE(castAt(5)) << moves[i].name << ": nothing is left where it was";
  }
}

// Chains are solid on the right of their direction: a ground running right to left holds from above.
struct ChainCase {
  const char* name;
  bool rightToLeft;
  float mirror;  // x scale of the ground object
  bool holds;
};

class ChainTest : public QueriesTest, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(ChainTest, EdgeChainsAreSolidOnOneSide) {
  const ChainCase c = GetParam();
  GameObject* ball = nullptr;
  load([&](Scene& s) {
    GameObject& g = s.createObject("ground");
    g.setLocalScale({c.mirror, 1, 1});
    std::vector<Vec2> pts{{-10, 0}, {-3, 0}, {0, -0.5f}, {3, 0}, {10, 0}};
    if (c.rightToLeft) std::reverse(pts.begin(), pts.end());
    g.addComponent<EdgeCollider2D>(pts);
    ball = &s.createObject("ball");
    ball->setPosition({5, 1});
    ball->addComponent<Rigidbody2D>();
    ball->addComponent<CircleCollider2D>(0.5f);
  });
  frames(90);
  if (c.holds) EXPECT_NEAR(ball->position().y, 0.5f, 0.05f);
  else EXPECT_LT(ball->position().y, -1.f);
  // Casts see the chain from either side.
  EXPECT_TRUE(physics().lineCast({5, 3}, {5, -3}));
  EXPECT_TRUE(physics().lineCast({5, -3}, {5, 3}));
}

INSTANTIATE_TEST_SUITE_P(Chains, ChainTest,
                         ::testing::Values(ChainCase{"RightToLeftHolds", true, 1, true},
                                           ChainCase{"LeftToRightPassesThrough", false, 1, false},
                                           ChainCase{"MirroredRightToLeftStillHolds", true, -1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mopo
