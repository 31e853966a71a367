#include "engine/core/Math.h"

namespace mopo {

// Rotations apply about z first, then x, then y, so a 2D angle composes like the usual 3D convention.
Affine Affine::trs(Vec3 p, Vec3 e, Vec3 s) {
  // Most objects only turn about z, many not at all: skip the trig for unturned axes (same values:
  // cos +0 = 1, sin +0 = +0).
  float cx = 1, sx = 0, cy = 1, sy = 0, cz = 1, sz = 0;
  if (e.x != 0 || std::signbit(e.x)) cx = std::cos(e.x * kDegToRad), sx = std::sin(e.x * kDegToRad);
  if (e.y != 0 || std::signbit(e.y)) cy = std::cos(e.y * kDegToRad), sy = std::sin(e.y * kDegToRad);
  if (e.z != 0 || std::signbit(e.z)) cz = std::cos(e.z * kDegToRad), sz = std::sin(e.z * kDegToRad);
  // R = Ry * Rx * Rz
  float r[3][3] = {
      {cy * cz + sy * sx * sz, -cy * sz + sy * sx * cz, sy * cx},
      {cx * sz, cx * cz, -sx},
      {-sy * cz + cy * sx * sz, sy * sz + cy * sx * cz, cy * cx},
  };
  Affine a;
  for (int i = 0; i < 3; ++i) {
    a.m[i][0] = r[i][0] * s.x;
    a.m[i][1] = r[i][1] * s.y;
    a.m[i][2] = r[i][2] * s.z;
  }
  a.t = p;
  return a;
}

Affine Affine::operator*(const Affine& o) const {
  Affine r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j];
  r.t = apply(o.t);
  return r;
}

Affine Affine::inverse() const {
  const auto& a = m;
  float det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
              a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  Affine r;
  if (std::fabs(det) < 1e-12f) {  // a zero scale collapses space; keep the translation usable
    r.t = -t;
    return r;
  }
  float inv = 1.f / det;
  r.m[0][0] = (a[1][1] * a[2][2] - a[1][2] * a[2][1]) * inv;
  r.m[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) * inv;
  r.m[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) * inv;
  r.m[1][0] = (a[1][2] * a[2][0] - a[1][0] * a[2][2]) * inv;
  r.m[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) * inv;
  r.m[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) * inv;
  r.m[2][0] = (a[1][0] * a[2][1] - a[1][1] * a[2][0]) * inv;
  r.m[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) * inv;
  r.m[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) * inv;
  r.t = -r.applyLinear(t);
  return r;
}

float Affine::angleZ() const { return normalizeDegrees(std::atan2(m[1][0], m[0][0]) * kRadToDeg); }

}  // namespace mopo
