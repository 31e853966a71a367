/*
 * Builds outlines as move, line and cubic commands on a fresh Path returned by value. Polygons go
 * through the polyline builder and rectangles through the rounded box, so each pair follows one
 * set of rules. Ellipses and rounded corners share a quarter-arc helper that continues from the
 * pen, so a builder has to bring the pen to the arc's start before calling it.
 */
#include "engine/render/vector/Shapes.h"

#include <algorithm>

namespace mopo::vector {
namespace {

// Control distance for a quarter circle drawn with one cubic.
constexpr float kQuarterArc = 0.5522847498f;

// A quarter arc around `center` from `from` to `to`, both at the arc's ends.
void quarterArc(Path& path, Vec2 center, Vec2 from, Vec2 to) {
  // The offset to - center is the tangent direction at from, and from - center is the one at to.
  // With center (0,0), from (10,0) and to (0,10), the controls are about (10,5.52) and (5.52,10).
  Vec2 c1 = from + (to - center) * kQuarterArc;
  Vec2 c2 = to + (from - center) * kQuarterArc;
  path.cubicTo(c1, c2, to);
}

}  // namespace

Path polygon(std::span<const Vec2> points) {
  return polyline(points, true);
}

Path polyline(std::span<const Vec2> points, bool closed) {
  Path path;
  if (points.empty()) return path;
  path.moveTo(points[0]);
  for (std::size_t i = 1; i < points.size(); ++i) path.lineTo(points[i]);
  if (closed) path.close();
  return path;
}

Path rect(Vec2 topLeft, Vec2 size) {
  return roundBox(topLeft, size, {});
}

Path ellipse(Vec2 center, float rx, float ry) {
  Path path;
  Vec2 right = center + Vec2(rx, 0), bottom = center + Vec2(0, ry);
  Vec2 left = center - Vec2(rx, 0), top = center - Vec2(0, ry);
  path.moveTo(right);
  quarterArc(path, center, right, bottom);
  quarterArc(path, center, bottom, left);
  quarterArc(path, center, left, top);
  quarterArc(path, center, top, right);
  return path.close();
}

Path roundBox(Vec2 topLeft, Vec2 size, CornerRadii radii) {
  float w = std::max(size.x, 0.f), h = std::max(size.y, 0.f);
  // Half the shorter side: a 100 x 40 box turns a radius of 30 into 20. The sizes are already at
  // least 0, so the clamp's upper bound cannot fall below its lower one.
  float limit = 0.5f * std::min(w, h);
  auto fit = [limit](float r) { return std::clamp(r, 0.f, limit); };
  float tl = fit(radii.topLeft), tr = fit(radii.topRight);
  float br = fit(radii.bottomRight), bl = fit(radii.bottomLeft);
  float x0 = topLeft.x, y0 = topLeft.y, x1 = x0 + w, y1 = y0 + h;

  Path path;
  path.moveTo({x0 + tl, y0});
  path.lineTo({x1 - tr, y0});
  if (tr > 0) quarterArc(path, {x1 - tr, y0 + tr}, {x1 - tr, y0}, {x1, y0 + tr});
  path.lineTo({x1, y1 - br});
  if (br > 0) quarterArc(path, {x1 - br, y1 - br}, {x1, y1 - br}, {x1 - br, y1});
  path.lineTo({x0 + bl, y1});
  if (bl > 0) quarterArc(path, {x0 + bl, y1 - bl}, {x0 + bl, y1}, {x0, y1 - bl});
  path.lineTo({x0, y0 + tl});
  if (tl > 0) quarterArc(path, {x0 + tl, y0 + tl}, {x0, y0 + tl}, {x0 + tl, y0});
  return path.close();
}

}  // namespace mopo::vector
