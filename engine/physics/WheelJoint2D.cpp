/*
 * Keeps the wheel joint's settings in the component and mirrors them into a Box2D joint. Most
 * setters store the value first, then pass it on if a joint exists; createJoint reads the stored
 * values, so settings made before there is a joint still reach it. The axis instead goes through a
 * rebuild. Motor speeds are degrees per second here and radians per second in Box2D, so they are
 * converted in both directions.
 */
#include "engine/physics/WheelJoint2D.h"

#include <box2d/box2d.h>

#include "engine/core/Log.h"
#include "engine/physics/Box2DConvert.h"
#include "engine/physics/PhysicsWorld.h"

namespace mopo {

namespace {

// The cast is unchecked and relies on createJoint making nothing but wheel joints. Callers test
// joint() first, as they dereference the result at once.
b2WheelJoint* wheel(b2Joint* j) { return static_cast<b2WheelJoint*>(j); }

}  // namespace

const TypeInfo& WheelJoint2D::staticType() {
  static const TypeInfo t =
      TypeBuilder<WheelJoint2D>("WheelJoint2D")
          .readonly("connected", [](const WheelJoint2D& j) { return Value(j.isConnected()); })
          .readonly("anchor", [](const WheelJoint2D& j) { return Value(j.anchor()); })
          .readonly("connectedAnchor", [](const WheelJoint2D& j) { return Value(j.connectedAnchor()); })
          .readonly("axis", [](const WheelJoint2D& j) { return Value(j.axis()); })
          .readonly("frequency", [](const WheelJoint2D& j) { return Value(j.suspension().frequency); })
          .readonly("dampingRatio", [](const WheelJoint2D& j) { return Value(j.suspension().dampingRatio); })
          .readonly("useMotor", [](const WheelJoint2D& j) { return Value(j.useMotor()); })
          .readonly("motorSpeed", [](const WheelJoint2D& j) { return Value(j.motor().motorSpeed); })
          .readonly("maxMotorTorque", [](const WheelJoint2D& j) { return Value(j.motor().maxMotorTorque); })
          .readonly("jointSpeed", [](const WheelJoint2D& j) { return Value(j.jointSpeed()); })
          .readonly("jointTranslation", [](const WheelJoint2D& j) { return Value(j.jointTranslation()); })
          .build();
  return t;
}

b2Joint* WheelJoint2D::createJoint(b2World& world, b2Body& a, b2Body& b, const b2Vec2& localA, const b2Vec2& localB) {
  b2WheelJointDef d;
  d.bodyA = &a;
  d.bodyB = &b;
  d.localAnchorA = localA;
  d.localAnchorB = localB;
  d.localAxisA = toB2(axis_);
  d.collideConnected = enableCollision();
  d.enableMotor = useMotor_;
  d.motorSpeed = motor_.motorSpeed * kDegToRad;
  d.maxMotorTorque = motor_.maxMotorTorque;
  d.enableLimit = useLimits_;
  d.lowerTranslation = lowerTranslation_;
  d.upperTranslation = upperTranslation_;
  // Box2D takes stiffness and damping, which depend on the masses. Two 1 kg bodies have a reduced
  // mass of 0.5 kg, so 4 Hz at ratio 0.7 gives about 316 N/m and 17.6 N s/m.
  b2LinearStiffness(d.stiffness, d.damping, suspension_.frequency, suspension_.dampingRatio, &a, &b);
  return world.CreateJoint(&d);
}

void WheelJoint2D::setAxis(Vec2 axis) {
  float len = axis.length();
  // Negated so that a NaN length is refused too; the old axis and joint then stay.
  if (!(len > 1e-6f)) {
    log::warning("wheel joint axis must not be zero");
    return;
  }
  // Stored at unit length, (3, 4) as (0.6, 0.8), so that translations along it come out in metres.
  axis_ = axis / len;
  // b2WheelJoint has no setter for its axis.
  rebuild();
}

void WheelJoint2D::setSuspension(JointSuspension2D s) {
  suspension_ = s;
  refreshSpring();
}

void WheelJoint2D::refreshSpring() {
  if (!joint()) return;
  float stiffness = 0, damping = 0;
  // Repeats the conversion in createJoint, as a spring computed from earlier masses would no
  // longer match the wanted frequency.
  b2LinearStiffness(stiffness, damping, suspension_.frequency, suspension_.dampingRatio, joint()->GetBodyA(),
                    joint()->GetBodyB());
  wheel(joint())->SetStiffness(stiffness);
  wheel(joint())->SetDamping(damping);
}

void WheelJoint2D::setMotor(JointMotor2D m) {
  motor_ = m;
  useMotor_ = true;
  applyMotor();
}

void WheelJoint2D::setUseMotor(bool on) {
  useMotor_ = on;
  applyMotor();
}

void WheelJoint2D::applyMotor() {
  if (!joint()) return;
  b2WheelJoint* j = wheel(joint());
  j->SetMotorSpeed(motor_.motorSpeed * kDegToRad);
  j->SetMaxMotorTorque(motor_.maxMotorTorque);
  j->EnableMotor(useMotor_);
}

float WheelJoint2D::motorTorque() const {
  if (!joint()) return 0;
  // Box2D keeps the motor's impulse and multiplies it by the inverse step: 0.5 N m s over 0.02 s
  // reads 25 N m.
  return wheel(joint())->GetMotorTorque(1.f / physicsWorld().lastStepLength());
}

void WheelJoint2D::setTranslationLimits(float lower, float upper) {
  // Box2D asserts that lower does not exceed upper.
  if (lower > upper) std::swap(lower, upper);
  lowerTranslation_ = lower;
  upperTranslation_ = upper;
  if (joint()) wheel(joint())->SetLimits(lower, upper);
}

// The range starts as 0 to 0, so limits switched on before a range is set hold the translation at
// 0.
void WheelJoint2D::setUseLimits(bool on) {
  useLimits_ = on;
  if (joint()) wheel(joint())->EnableLimit(on);
}

float WheelJoint2D::jointSpeed() const { return joint() ? wheel(joint())->GetJointAngularSpeed() * kRadToDeg : 0.f; }
float WheelJoint2D::jointTranslation() const { return joint() ? wheel(joint())->GetJointTranslation() : 0.f; }
float WheelJoint2D::jointLinearSpeed() const { return joint() ? wheel(joint())->GetJointLinearSpeed() : 0.f; }

}  // namespace mopo
