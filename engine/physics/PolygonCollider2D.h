#pragma once
// A convex polygon collider: points (either winding) and an offset in its object's space. Box2D takes
// at most b2_maxPolygonVertices (8) points per polygon; a larger convex outline is cut into several
// convex pieces. A concave outline is replaced by its convex hull, with a warning.
#include <vector>

#include "engine/physics/Collider2D.h"

namespace mopo {

class PolygonCollider2D : public Collider2D {
  MOPO_COMPONENT(PolygonCollider2D)

 public:
  PolygonCollider2D() = default;
  explicit PolygonCollider2D(std::vector<Vec2> points, Vec2 offset = {})
      : points_(std::move(points)), offset_(offset) {}

  const std::vector<Vec2>& points() const { return points_; }
  void setPoints(std::vector<Vec2> points);
  Vec2 offset() const { return offset_; }
  void setOffset(Vec2 o);
  // How many Box2D polygons the outline became.
  int pieceCount() const { return static_cast<int>(fixtures().size()); }

 protected:
  void buildShapes(const Frame2D& toBody) override;

 private:
  std::vector<Vec2> points_;
  Vec2 offset_;
};

}  // namespace mopo
