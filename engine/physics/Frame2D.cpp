/*
 * Builds, combines, inverts and compares 2D affine maps. Composition and inversion follow the
 * column-vector convention of apply(), so in a product the right-hand map acts first.
 */
#include "engine/physics/Frame2D.h"

#include <cmath>

namespace mopo {

Frame2D Frame2D::fromAffine(const Affine& m) {
  Frame2D f;
  f.a = m.m[0][0];
  f.b = m.m[0][1];
  f.c = m.m[1][0];
  f.d = m.m[1][1];
  f.t = m.t.xy();
  return f;
}

Frame2D Frame2D::rigid(Vec2 position, float radians) {
  float cs = std::cos(radians), sn = std::sin(radians);
  Frame2D f;
  f.a = cs;
  f.b = -sn;
  f.c = sn;
  f.d = cs;
  f.t = position;
  return f;
}

Frame2D Frame2D::operator*(const Frame2D& o) const {
  Frame2D r;
  r.a = a * o.a + b * o.c;
  r.b = a * o.b + b * o.d;
  r.c = c * o.a + d * o.c;
  r.d = c * o.b + d * o.d;
  // The right-hand translation must pass through this whole map, linear part and translation.
  r.t = apply(o.t);
  return r;
}

Frame2D Frame2D::inverse() const {
  float det = determinant();
  Frame2D r;
  if (std::fabs(det) < 1e-12f) {  // a zero scale collapses the plane; keep the translation usable
    r.t = -t;
    return r;
  }
  float inv = 1.f / det;
  r.a = d * inv;
  r.b = -b * inv;
  r.c = -c * inv;
  r.d = a * inv;
  r.t = {-(r.a * t.x + r.b * t.y), -(r.c * t.x + r.d * t.y)};
  return r;
}

float Frame2D::maxScale() const {
  // Each column is the image of a unit axis, so its length is that axis's scale, whatever the
  // rotation.
  float sx = std::sqrt(a * a + c * c);
  float sy = std::sqrt(b * b + d * d);
  return sx > sy ? sx : sy;
}

bool Frame2D::nearlyEquals(const Frame2D& o) const {
  // The tolerance grows with size: 0.00001 around 0, but 0.001 at 99.
  auto near = [](float x, float y) { return std::fabs(x - y) <= 1e-5f * (1.f + std::fabs(x)); };
  return near(a, o.a) && near(b, o.b) && near(c, o.c) && near(d, o.d) && near(t.x, o.t.x) && near(t.y, o.t.y);
}

}  // namespace mopo
