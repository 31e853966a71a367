/*
 * Clears the label's tilt each frame, then places it relative to its parent. A label without a
 * parent is left alone.
 */
#include "game/tracks/nimifollow.h"

#include "engine/core/GameObject.h"

namespace mopo {
namespace {

constexpr Vec3 kAbove{0.f, 3.f, 0.f};

}  // namespace

const TypeInfo& nimifollow::staticType() {
  static const TypeInfo info = TypeBuilder<nimifollow>("nimifollow").build();
  return info;
}

void nimifollow::update() {
  GameObject& self = gameObject();
  GameObject* parent = self.parent();
  if (!parent) return;
  Vec3 e = self.localEulerAngles();
  if (e.x != 0.f || e.y != 0.f) self.setLocalEulerAngles({0.f, 0.f, e.z});
  self.setRotationZ(0.f);
  // The offset is added to the parent's position unrotated, so a tilting parent does not swing the
  // label sideways.
  self.setPosition(parent->position() + kAbove);
}

}  // namespace mopo
