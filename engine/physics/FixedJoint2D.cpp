/*
 * Builds a Box2D weld joint and keeps its spring current. createJoint and refreshSpring both get
 * stiffness and damping from weldSpring, so a new joint and a retuned one agree. The setters store
 * their value first, which lets them be called before a joint exists.
 */
#include "engine/physics/FixedJoint2D.h"

#include <box2d/box2d.h>

namespace mopo {

const TypeInfo& FixedJoint2D::staticType() {
  static const TypeInfo t = TypeBuilder<FixedJoint2D>("FixedJoint2D")
                                .readonly("connected", [](const FixedJoint2D& j) { return Value(j.isConnected()); })
                                .readonly("frequency", [](const FixedJoint2D& j) { return Value(j.frequency()); })
                                .readonly("dampingRatio", [](const FixedJoint2D& j) { return Value(j.dampingRatio()); })
                                .build();
  return t;
}

namespace {

void weldSpring(float& stiffness, float& damping, float hz, float ratio, const b2Body* a, const b2Body* b) {
  stiffness = damping = 0;  // rigid
  // The result scales with the bodies' rotational inertia: a combined inertia of 1 at 1 Hz gives a
  // stiffness of about 39.5. At 0 Hz the ratio has no effect.
  if (hz > 0.f) b2AngularStiffness(stiffness, damping, hz, ratio, a, b);
}

}  // namespace

b2Joint* FixedJoint2D::createJoint(b2World& world, b2Body& a, b2Body& b, const b2Vec2& localA, const b2Vec2& localB) {
  b2WeldJointDef d;
  d.bodyA = &a;
  d.bodyB = &b;
  d.localAnchorA = localA;
  d.localAnchorB = localB;
  d.referenceAngle = b.GetAngle() - a.GetAngle();
  d.collideConnected = enableCollision();
  weldSpring(d.stiffness, d.damping, frequency_, dampingRatio_, &a, &b);
  return world.CreateJoint(&d);
}

void FixedJoint2D::setFrequency(float hz) {
  frequency_ = hz;
  refreshSpring();
}

void FixedJoint2D::setDampingRatio(float r) {
  dampingRatio_ = r;
  refreshSpring();
}

void FixedJoint2D::refreshSpring() {
  if (!joint()) return;
  auto* weld = static_cast<b2WeldJoint*>(joint());
  float stiffness = 0, damping = 0;
  // Retunes the live joint; rebuilding it would take a new rest angle from the current pose.
  weldSpring(stiffness, damping, frequency_, dampingRatio_, weld->GetBodyA(), weld->GetBodyB());
  weld->SetStiffness(stiffness);
  weld->SetDamping(damping);
}

}  // namespace mopo
