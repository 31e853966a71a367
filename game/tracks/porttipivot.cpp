#include "game/tracks/porttipivot.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace mopo {

const TypeInfo& porttipivot::staticType() {
  static const TypeInfo t = TypeBuilder<porttipivot>("porttipivot").build();
  return t;
}

float porttipivot::angleAt(double gameTime) {
  // PingPong(t, 150) = 150 - |(t mod 300) - 150|; kept in double so long runs do not lose the beat.
  const double t = gameTime * 10.0;
  const double u = t - 300.0 * std::floor(t / 300.0);
  return static_cast<float>(150.0 - std::fabs(u - 150.0)) - 20.f;
}

void porttipivot::fixedUpdate() {
  Vec3 e = gameObject().localEulerAngles();
  e.z = angleAt(time().time);
  gameObject().setLocalEulerAngles(e);
}

}  // namespace mopo
