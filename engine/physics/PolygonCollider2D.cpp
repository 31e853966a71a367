/*
 * Feeds a stored outline to the shared collider code: new points or a new offset trigger a
 * rebuild, and building maps the outline into the body's frame and hands it to addConvex in one
 * go.
 */
#include "engine/physics/PolygonCollider2D.h"

namespace mopo {

const TypeInfo& PolygonCollider2D::staticType() {
  static const TypeInfo t = [] {
    TypeBuilder<PolygonCollider2D> b("PolygonCollider2D");
    b.readonly("pointCount", [](const PolygonCollider2D& c) { return Value(static_cast<int>(c.points().size())); })
        .readonly("pieceCount", [](const PolygonCollider2D& c) { return Value(c.pieceCount()); })
        .readonly("offset", [](const PolygonCollider2D& c) { return Value(c.offset()); });
    return colliderFields(b).build();
  }();
  return t;
}

void PolygonCollider2D::setPoints(std::vector<Vec2> points) {
  points_ = std::move(points);
  rebuild();
}

void PolygonCollider2D::setOffset(Vec2 o) {
  offset_ = o;
  rebuild();
}

void PolygonCollider2D::buildShapes(const Frame2D& toBody) {
  if (points_.empty()) return;  // not given yet
  std::vector<Vec2> mapped;
  mapped.reserve(points_.size());
  // The offset goes in before the mapping, so it is measured in the object's space.
  for (Vec2 p : points_) mapped.push_back(toBody.apply(p + offset_));
  addConvex(std::move(mapped));
}

}  // namespace mopo
