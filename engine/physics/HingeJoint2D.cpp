/*
 * Builds a Box2D revolute joint from stored limits and motor settings, and passes later changes on
 * to it. Each setter writes its field first and touches the joint only if there is one, so
 * settings made before connecting wait for createJoint. The fields hold degrees, Box2D takes
 * radians, and conversion happens at each crossing.
 */
#include "engine/physics/HingeJoint2D.h"

#include <utility>

#include <box2d/box2d.h>

#include "engine/physics/PhysicsWorld.h"

namespace mopo {

namespace {

b2RevoluteJoint* revolute(b2Joint* j) { return static_cast<b2RevoluteJoint*>(j); }

}  // namespace

const TypeInfo& HingeJoint2D::staticType() {
  static const TypeInfo t =
      TypeBuilder<HingeJoint2D>("HingeJoint2D")
          .readonly("connected", [](const HingeJoint2D& j) { return Value(j.isConnected()); })
          .readonly("anchor", [](const HingeJoint2D& j) { return Value(j.anchor()); })
          .readonly("connectedAnchor", [](const HingeJoint2D& j) { return Value(j.connectedAnchor()); })
          .readonly("useLimits", [](const HingeJoint2D& j) { return Value(j.useLimits()); })
          .readonly("lowerAngle", [](const HingeJoint2D& j) { return Value(j.limits().min); })
          .readonly("upperAngle", [](const HingeJoint2D& j) { return Value(j.limits().max); })
          .readonly("useMotor", [](const HingeJoint2D& j) { return Value(j.useMotor()); })
          .readonly("motorSpeed", [](const HingeJoint2D& j) { return Value(j.motor().motorSpeed); })
          .readonly("jointAngle", [](const HingeJoint2D& j) { return Value(j.jointAngle()); })
          .readonly("jointSpeed", [](const HingeJoint2D& j) { return Value(j.jointSpeed()); })
          .build();
  return t;
}

b2Joint* HingeJoint2D::createJoint(b2World& world, b2Body& a, b2Body& b, const b2Vec2& localA, const b2Vec2& localB) {
  b2RevoluteJointDef d;
  d.bodyA = &a;
  d.bodyB = &b;
  d.localAnchorA = localA;
  d.localAnchorB = localB;
  // The current relative angle becomes zero for the limits and jointAngle(). Every re-creation
  // measures it anew, so after a rebuild the same limits apply around the pose of that moment.
  d.referenceAngle = b.GetAngle() - a.GetAngle();
  d.collideConnected = enableCollision();
  d.enableLimit = useLimits_;
  d.lowerAngle = limits_.min * kDegToRad;
  d.upperAngle = limits_.max * kDegToRad;
  d.enableMotor = useMotor_;
  d.motorSpeed = motor_.motorSpeed * kDegToRad;
  d.maxMotorTorque = motor_.maxMotorTorque;
  return world.CreateJoint(&d);
}

void HingeJoint2D::setLimits(JointAngleLimits2D l) {
  // Box2D requires lower <= upper, so {30, -10} is stored and applied as {-10, 30}.
  if (l.min > l.max) std::swap(l.min, l.max);
  limits_ = l;
  // Changing the live joint keeps its reference angle, which a rebuild would reset.
  if (joint()) revolute(joint())->SetLimits(l.min * kDegToRad, l.max * kDegToRad);
}

void HingeJoint2D::setUseLimits(bool on) {
  useLimits_ = on;
  if (joint()) revolute(joint())->EnableLimit(on);
}

void HingeJoint2D::setMotor(JointMotor2D m) {
  motor_ = m;
  // Set even without a joint, so that a later createJoint starts with the motor running.
  useMotor_ = true;
  if (!joint()) return;
  revolute(joint())->SetMotorSpeed(m.motorSpeed * kDegToRad);
  revolute(joint())->SetMaxMotorTorque(m.maxMotorTorque);
  revolute(joint())->EnableMotor(true);
}

void HingeJoint2D::setUseMotor(bool on) {
  useMotor_ = on;
  if (joint()) revolute(joint())->EnableMotor(on);
}

float HingeJoint2D::motorTorque() const {
  // Box2D keeps the motor's impulse from the last step and multiplies it by the inverse step
  // length: an impulse of 0.2 over 0.02 s reads as a torque of 10.
  return joint() ? revolute(joint())->GetMotorTorque(1.f / physicsWorld().lastStepLength()) : 0.f;
}

// The angle isn't wrapped: two full turns read as 720, not 0.
float HingeJoint2D::jointAngle() const { return joint() ? revolute(joint())->GetJointAngle() * kRadToDeg : 0.f; }
float HingeJoint2D::jointSpeed() const { return joint() ? revolute(joint())->GetJointSpeed() * kRadToDeg : 0.f; }

}  // namespace mopo
