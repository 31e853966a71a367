#pragma once
// A box collider: size and offset in its object's space.
#include "engine/physics/Collider2D.h"

namespace mopo {

class BoxCollider2D : public Collider2D {
  MOPO_COMPONENT(BoxCollider2D)

 public:
  BoxCollider2D() = default;
  explicit BoxCollider2D(Vec2 size, Vec2 offset = {}) : size_(size), offset_(offset) {}

  Vec2 size() const { return size_; }
  void setSize(Vec2 s);
  Vec2 offset() const { return offset_; }
  void setOffset(Vec2 o);

 protected:
  void buildShapes(const Frame2D& toBody) override;

 private:
  Vec2 size_{1, 1};
  Vec2 offset_;
};

}  // namespace mopo
