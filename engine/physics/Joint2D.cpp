/*
 * Runs a joint's life from connect() to its loss. connect() records the wish and tries build();
 * false from build() queues the joint with the physics world for another try. The component must
 * be attached first, since onAttach supplies world_.
 */
#include "engine/physics/Joint2D.h"

#include <box2d/box2d.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Box2DConvert.h"
#include "engine/physics/PhysicsWorld.h"

namespace mopo {

Joint2D::~Joint2D() {
  if (!world_) return;
  destroyJoint();
  world_->removeJoint(*this);
}

void Joint2D::onAttach() {
  world_ = &scene().physics();
  world_->addJoint(*this);
}

void Joint2D::connect(Rigidbody2D* other) {
  connected_ = other;
  // Kept apart from connected_, whose Ref can become null when that body goes; this must not read
  // as a wish for the world.
  toWorld_ = other == nullptr;
  wanted_ = true;
  destroyJoint();
  if (!build()) world_->queueConnect(*this);
}

void Joint2D::rebuild() {
  // A joint still waiting needs nothing here, as build() reads the current fields.
  if (!wanted_ || !joint_) return;
  destroyJoint();
  if (!build()) world_->queueConnect(*this);
}

bool Joint2D::build() {
  Rigidbody2D* own = gameObject().getComponent<Rigidbody2D>();
  if (!own) {
    if (!warnedNoBody_) log::warning(type().name() + " on " + gameObject().name() + " waits for a Rigidbody2D on its object");
    warnedNoBody_ = true;
    return false;  // tried again each step until the body comes
  }
  b2Body* a = own->body();
  b2Body* b = toWorld_ ? &world_->groundBody() : (connected_ ? connected_->body() : nullptr);
  if (!b || a == b) {
    log::warning(type().name() + " on " + gameObject().name() + " has no other body to connect to");
    wanted_ = false;
    // True means finished, not connected: with wanted_ cleared, the callers don't queue a retry.
    return true;
  }
  own_ = own;
  b2Vec2 localA = toB2(anchor_);
  b2Vec2 localB = toB2(connectedAnchor_);
  if (autoConnectedAnchor_) {
    // With unrotated bodies at (2, 0) and (5, 0), own anchor (1, 0) lies at world (3, 0) and
    // becomes (-2, 0) on the other.
    localB = b->GetLocalPoint(a->GetWorldPoint(localA));
    connectedAnchor_ = fromB2(localB);
  }
  joint_ = createJoint(world_->world(), *a, *b, localA, localB);
  joint_->GetUserData().pointer = reinterpret_cast<std::uintptr_t>(this);
  return true;
}

void Joint2D::destroyJoint() {
  if (!joint_) return;
  world_->world().DestroyJoint(joint_);
  joint_ = nullptr;
}

void Joint2D::jointLost() {
  // Only forgets the pointer, as Box2D itself destroys the joints of a destroyed body.
  joint_ = nullptr;
  wanted_ = false;
}

void Joint2D::setAnchor(Vec2 local) {
  anchor_ = local;
  rebuild();
}

void Joint2D::setConnectedAnchor(Vec2 local) {
  connectedAnchor_ = local;
  // Must precede rebuild(), or build() would overwrite the given anchor.
  autoConnectedAnchor_ = false;
  rebuild();
}

void Joint2D::setAutoConfigureConnectedAnchor(bool on) {
  autoConnectedAnchor_ = on;
  rebuild();
}

void Joint2D::setEnableCollision(bool on) {
  enableCollision_ = on;
  rebuild();
}

}  // namespace mopo
