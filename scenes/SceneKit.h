#pragma once
// Small builders every scene and template uses: a named object at a local position (or a child at a
// 2D one), a sprite of a given size and drawing order, and a synthesised clip from the runtime's library.
#include <string>

#include "engine/audio/ClipLibrary.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/render/SpriteRenderer.h"
#include "scenes/sounds/GameSounds.h"

namespace mopo::kit {

inline GameObject& object(Scene& scene, std::string name, Vec3 position, GameObject* parent = nullptr) {
  GameObject& o = scene.createObject(std::move(name), parent);
  o.setLocalPosition(position);
  return o;
}

// A child at a 2D local position, turned by `degrees` about z.
inline GameObject& child(GameObject& parent, std::string name, Vec2 position = {}, float degrees = 0) {
  GameObject& o = parent.scene().createObject(std::move(name), &parent);
  o.setLocalPosition({position.x, position.y, 0});
  if (degrees != 0) o.setLocalEulerAngles({0, 0, degrees});
  return o;
}

inline SpriteRenderer& sprite(GameObject& o, const std::string& picture, Vec2 size, int order,
                              Color tint = {1, 1, 1, 1}) {
  auto& s = o.addComponent<SpriteRenderer>(picture);
  s.setSize(size);
  s.order = order;
  s.color = tint;
  return s;
}

// Null when the runtime has no clip library (bare engines in tests).
inline const audio::AudioClip* clipOf(Scene& scene, std::string_view id) {
  auto* clips = scene.engine().services().get<audio::ClipLibrary>();
  return clips ? &clips->handle(id) : nullptr;
}

}  // namespace mopo::kit
