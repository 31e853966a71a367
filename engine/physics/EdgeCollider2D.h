#pragma once
// An open chain of line segments (a Box2D chain shape), for grounds and ramps: points and an offset in
// its object's space.
//
// One-sided: Box2D 2.4 chains collide on one side only. A body collides from the side to the RIGHT of
// the direction from one point to the next, and passes through from the left (line casts, though, hit
// chains from both sides). A ground walked on from above therefore runs right to left (decreasing x);
// track loaders reverse grounds given left to right. A mirroring scale (negative determinant) reverses
// the order internally, so the solid side stays the same side of the drawn line.
//
// Points closer together than Box2D's linear slop are merged (with a warning).
#include <vector>

#include "engine/physics/Collider2D.h"

namespace mopo {

class EdgeCollider2D : public Collider2D {
  MOPO_COMPONENT(EdgeCollider2D)

 public:
  EdgeCollider2D() = default;
  explicit EdgeCollider2D(std::vector<Vec2> points, Vec2 offset = {}) : points_(std::move(points)), offset_(offset) {}

  const std::vector<Vec2>& points() const { return points_; }
  void setPoints(std::vector<Vec2> points);
  Vec2 offset() const { return offset_; }
  void setOffset(Vec2 o);

 protected:
  void buildShapes(const Frame2D& toBody) override;

 private:
  std::vector<Vec2> points_;
  Vec2 offset_;
};

}  // namespace mopo
