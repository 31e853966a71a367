#pragma once
// A hinge (Box2D revolute joint): the bodies turn about a shared anchor, with optional angle limits
// and motor. The joint angle is the connected body's angle relative to the own body's (Box2D's
// convention, like the motor speed), measured from their relative angle at connect time.
#include "engine/physics/Joint2D.h"

namespace mopo {

// Degrees, relative to the pose at connect time, counter-clockwise positive.
struct JointAngleLimits2D {
  float min = 0;
  float max = 0;
  bool operator==(const JointAngleLimits2D&) const = default;
};

class HingeJoint2D : public Joint2D {
  MOPO_COMPONENT(HingeJoint2D)

 public:
  JointAngleLimits2D limits() const { return limits_; }
  void setLimits(JointAngleLimits2D l);
  bool useLimits() const { return useLimits_; }
  void setUseLimits(bool on);

  // Writing the motor switches it on; switching it off holds until the motor is written again.
  JointMotor2D motor() const { return motor_; }
  void setMotor(JointMotor2D m);
  bool useMotor() const { return useMotor_; }
  void setUseMotor(bool on);
  float motorTorque() const;

  float jointAngle() const;  // degrees
  float jointSpeed() const;  // degrees per second

 protected:
  b2Joint* createJoint(b2World& world, b2Body& a, b2Body& b, const b2Vec2& localA, const b2Vec2& localB) override;

 private:
  JointAngleLimits2D limits_;
  bool useLimits_ = false;
  JointMotor2D motor_;
  bool useMotor_ = false;
};

}  // namespace mopo
