#include "engine/physics/PhysicsWorld.h"

#include <box2d/box2d.h>

namespace mopo {

PhysicsWorld::PhysicsWorld(Scene& scene) : scene_(scene), world_(std::make_unique<b2World>(b2Vec2(0.f, -9.81f))) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::setGravity(Vec2 g) { world_->SetGravity({g.x, g.y}); }

Vec2 PhysicsWorld::gravity() const {
  b2Vec2 g = world_->GetGravity();
  return {g.x, g.y};
}

void PhysicsWorld::step(float dt) { world_->Step(dt, 8, 3); }

}  // namespace mopo
