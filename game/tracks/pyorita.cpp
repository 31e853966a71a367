#include "game/tracks/pyorita.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"

namespace mopo {
namespace {

// Turns Euler angles (applied as R = Ry * Rx * Rz) by `deg` about the object's own y axis.
Vec3 turnAboutOwnY(Vec3 e, float deg) {
  // The common case, an upright object: the turn is just the y angle.
  if (e.x == 0 && e.z == 0) return {0, e.y + deg, 0};
  const Affine r = Affine::trs({}, e, {1, 1, 1}) * Affine::trs({}, {0, deg, 0}, {1, 1, 1});
  // Back to Euler angles of the same order: m[1][2] = -sin x, m[0][2] / m[2][2] give y, m[1][0] / m[1][1] z.
  const float sx = std::clamp(-r.m[1][2], -1.f, 1.f);
  const float x = std::asin(sx);
  if (std::fabs(sx) > 0.9999f) {
    // Looking straight up or down: y and z turn the same way, put it all on y.
    return {x * kRadToDeg, std::atan2(-r.m[2][0], r.m[0][0]) * kRadToDeg, 0};
  }
  return {x * kRadToDeg, std::atan2(r.m[0][2], r.m[2][2]) * kRadToDeg, std::atan2(r.m[1][0], r.m[1][1]) * kRadToDeg};
}

}  // namespace

const TypeInfo& pyorita::staticType() {
  static const TypeInfo t =
      TypeBuilder<pyorita>("pyorita").field("vauhti", &pyorita::vauhti).field("suunta", &pyorita::suunta).build();
  return t;
}

void pyorita::fixedUpdate() {
  GameObject& o = gameObject();
  Vec3 e = o.localEulerAngles();
  if (suunta != 0) {
    // R * Rz(d) = Ry * Rx * Rz(z + d): a turn about the own depth axis adds to z.
    e.z += vauhti;
  } else {
    e = turnAboutOwnY(e, vauhti);
  }
  o.setLocalEulerAngles(e);
}

}  // namespace mopo
