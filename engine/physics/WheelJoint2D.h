#pragma once
// A wheel: the connected body (the wheel) turns freely about the connected anchor and slides on a
// sprung axis fixed in the own body (the frame), with an optional motor. Several wheel joints on one
// object keep their component order, so getComponents<WheelJoint2D>() lists them as added.
#include "engine/physics/Joint2D.h"

namespace mopo {

// The suspension spring along the axis: frequency in hertz and damping ratio, turned into Box2D
// stiffness and damping from the two bodies' masses (b2LinearStiffness); recomputed when a mass
// changes. A frequency of 0 leaves the axis without a spring.
struct JointSuspension2D {
  float frequency = 4.f;
  float dampingRatio = 0.7f;
  bool operator==(const JointSuspension2D&) const = default;
};

class WheelJoint2D : public Joint2D {
  MOPO_COMPONENT(WheelJoint2D)

 public:
  // The axis in the own body's frame; default (0, 1), vertical suspension.
  Vec2 axis() const { return axis_; }
  void setAxis(Vec2 axis);
  JointSuspension2D suspension() const { return suspension_; }
  void setSuspension(JointSuspension2D s);

  // Writing the motor switches it on; switching it off holds until the motor is written again.
  JointMotor2D motor() const { return motor_; }
  void setMotor(JointMotor2D m);
  bool useMotor() const { return useMotor_; }
  void setUseMotor(bool on);
  float motorTorque() const;  // newton-metres the motor applied over the last step

  // Translation limits along the axis, metres.
  void setTranslationLimits(float lower, float upper);
  bool useLimits() const { return useLimits_; }
  void setUseLimits(bool on);

  // The wheel's angular speed relative to the frame, degrees per second, same sign as motorSpeed.
  float jointSpeed() const;
  float jointTranslation() const;  // along the axis, metres
  float jointLinearSpeed() const;  // along the axis, metres per second

 protected:
  b2Joint* createJoint(b2World& world, b2Body& a, b2Body& b, const b2Vec2& localA, const b2Vec2& localB) override;
  void refreshSpring() override;

 private:
  void applyMotor();
  Vec2 axis_{0, 1};
  JointSuspension2D suspension_;
  JointMotor2D motor_;
  bool useMotor_ = false;
  float lowerTranslation_ = 0;
  float upperTranslation_ = 0;
  bool useLimits_ = false;
};

}  // namespace mopo
