#pragma once
// Welds two bodies together at their relative pose at connect time (Box2D weld joint). A frequency
// above 0 makes the weld a spring in rotation (b2AngularStiffness); 0 is rigid.
#include "engine/physics/Joint2D.h"

namespace mopo {

class FixedJoint2D : public Joint2D {
  MOPO_COMPONENT(FixedJoint2D)

 public:
  float frequency() const { return frequency_; }
  void setFrequency(float hz);
  float dampingRatio() const { return dampingRatio_; }
  void setDampingRatio(float r);

 protected:
  b2Joint* createJoint(b2World& world, b2Body& a, b2Body& b, const b2Vec2& localA, const b2Vec2& localB) override;
  void refreshSpring() override;

 private:
  float frequency_ = 0;
  float dampingRatio_ = 0;
};

}  // namespace mopo
