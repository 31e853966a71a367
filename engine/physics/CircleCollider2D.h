#pragma once
// A circle collider: radius and offset in its object's space. Under a non-uniform scale the circle
// takes the larger scale factor (Box2D circles stay round).
#include "engine/physics/Collider2D.h"

namespace mopo {

class CircleCollider2D : public Collider2D {
  MOPO_COMPONENT(CircleCollider2D)

 public:
  CircleCollider2D() = default;
  explicit CircleCollider2D(float radius, Vec2 offset = {}) : radius_(radius), offset_(offset) {}

  float radius() const { return radius_; }
  void setRadius(float r);
  Vec2 offset() const { return offset_; }
  void setOffset(Vec2 o);

 protected:
  void buildShapes(const Frame2D& toBody) override;

 private:
  float radius_ = 0.5f;
  Vec2 offset_;
};

}  // namespace mopo
