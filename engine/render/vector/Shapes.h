#pragma once
// Builders for the common closed outlines. All of them wind the same way (clockwise on screen, y down),
// so shapes combined in one path with the non-zero rule add up instead of cutting holes.
#include <span>

#include "engine/render/vector/Path.h"

namespace mopo::vector {

// Corner radii, clockwise from the top left. Each is clamped so neighbouring corners never overlap.
struct CornerRadii {
  float topLeft = 0, topRight = 0, bottomRight = 0, bottomLeft = 0;
  static CornerRadii all(float r) { return {r, r, r, r}; }
};

Path polygon(std::span<const Vec2> points);
Path polyline(std::span<const Vec2> points, bool closed = false);
Path rect(Vec2 topLeft, Vec2 size);
Path ellipse(Vec2 center, float radiusX, float radiusY);
inline Path circle(Vec2 center, float radius) {
  return ellipse(center, radius, radius);
}
Path roundBox(Vec2 topLeft, Vec2 size, CornerRadii radii);

}  // namespace mopo::vector
