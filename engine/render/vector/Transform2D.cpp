/*
 * Holds the transform arithmetic too long for the header: rotation, composition, inversion and
 * largest stretch.
 */
#include "engine/render/vector/Transform2D.h"

#include <cmath>

namespace mopo::vector {

Transform2D Transform2D::rotateDegrees(float degrees) {
  float r = degrees * kDegToRad;
  float cs = std::cos(r), sn = std::sin(r);
  return {cs, sn, -sn, cs, 0, 0};
}

Transform2D Transform2D::operator*(const Transform2D& o) const {
  return {a * o.a + c * o.b, b * o.a + d * o.b,     a * o.c + c * o.d,
          b * o.c + d * o.d, a * o.e + c * o.f + e, b * o.e + d * o.f + f};
}

Transform2D Transform2D::inverse() const {
  float det = a * d - b * c;
  if (det == 0 || !std::isfinite(det)) return {};
  float inv = 1.f / det;
  float na = d * inv, nb = -b * inv, nc = -c * inv, nd = a * inv;
  // The offset is carried through the inverted linear part and negated: scale 2 with e = 6 gives
  // na = 0.5 and an offset of -3.
  return {na, nb, nc, nd, -(na * e + nc * f), -(nb * e + nd * f)};
}

// Square root of the larger eigenvalue of M^T M.
float Transform2D::maxScale() const {
  float p = a * a + b * b, q = c * c + d * d, r = a * c + b * d;
  float mean = 0.5f * (p + q);
  // scale(3, 2) gives p = 9, q = 4 and r = 0, so mean is 6.5, spread 2.5 and the result 3.
  float spread = std::sqrt(0.25f * (p - q) * (p - q) + r * r);
  return std::sqrt(mean + spread);
}

}  // namespace mopo::vector
