#pragma once
// The scene's Box2D world. One step: Box2D steps, bodies write their poses back to their objects, then
// the contacts recorded during the step are delivered to components.
#include <memory>

#include "engine/core/Math.h"

class b2World;

namespace mopo {

class Scene;

class PhysicsWorld {
 public:
  explicit PhysicsWorld(Scene& scene);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  Scene& scene() const { return scene_; }
  b2World& world() { return *world_; }
  void setGravity(Vec2 g);
  Vec2 gravity() const;

  void step(float dt);

 private:
  Scene& scene_;
  std::unique_ptr<b2World> world_;
};

}  // namespace mopo
