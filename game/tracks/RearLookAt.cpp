#include "game/tracks/RearLookAt.h"

#include <cmath>
#include <numbers>

#include "engine/core/GameObject.h"
#include "engine/core/RefFields.h"

namespace mopo {

const TypeInfo& RearLookAt::staticType() {
  static const TypeInfo info = [] {
    TypeInfo t = TypeBuilder<RearLookAt>("RearLookAt").build();
    t.addField(objectRefField("target", &RearLookAt::target));
    return t;
  }();
  return info;
}

void RearLookAt::update() {
  GameObject* from = target.get();
  if (!from) return;
  Vec2 away = gameObject().position().xy() - from->position().xy();
  // On top of the target there is no direction to point along: keep the last one.
  if (away.x == 0.f && away.y == 0.f) return;
  gameObject().setRotationZ(std::atan2(away.y, away.x) * 180.f / std::numbers::pi_v<float>);
}

}  // namespace mopo
