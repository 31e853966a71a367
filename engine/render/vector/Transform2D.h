#pragma once
// A 2D affine transform in the SVG layout: x' = a*x + c*y + e, y' = b*x + d*y + f.
// Pictures are drawn with y pointing down, so a positive rotation turns clockwise on screen.
#include "engine/core/Math.h"

namespace mopo::vector {

struct Transform2D {
  float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

  static Transform2D translate(float x, float y) { return {1, 0, 0, 1, x, y}; }
  static Transform2D scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
  static Transform2D scale(float s) { return scale(s, s); }
  static Transform2D rotateDegrees(float degrees);

  // (A * B) applies B first, then A.
  Transform2D operator*(const Transform2D& o) const;
  Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
  Vec2 applyLinear(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  // The identity when this transform is singular, so callers never divide by zero.
  Transform2D inverse() const;
  // The largest factor by which this transform stretches any length; sets the flattening tolerance.
  float maxScale() const;
  bool isIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && e == 0 && f == 0; }
};

}  // namespace mopo::vector
