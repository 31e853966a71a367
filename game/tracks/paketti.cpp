/*
 * Caches the packet's sprite, sound and bump effect at start, then waits for the thrown flag
 * before fading. Collisions play the effects whether or not the flag is set.
 */
#include "game/tracks/paketti.h"

#include "engine/audio/AudioSourceComponent.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"

namespace mopo {

const TypeInfo& paketti::staticType() {
  static const TypeInfo t =
      TypeBuilder<paketti>("paketti").field("aarvo", &paketti::aarvo).field("otti", &paketti::otti).build();
  return t;
}

void paketti::start() {
  GameObject& o = gameObject();
  sprite_ = o.getComponent<SpriteRenderer>();
  sound_ = o.getComponent<AudioSourceComponent>();
  // The count is checked first because the effect sits on the second child.
  if (GameObject* effect = o.childCount() > 1 ? o.child(1) : nullptr) bump_ = effect->getComponent<ParticleSystem>();
  if (!sprite_ || !sound_ || !bump_) log::warning("packet " + o.name() + " lacks its sprite, sound or bump effect");
}

void paketti::fixedUpdate() {
  if (otti != 1) return;
  aarvo -= 0.01f;
  if (sprite_) sprite_->color = Color{1, 1, 1, aarvo};
  // Removal comes at a tenth of full opacity, not at zero. It happens even without a sprite.
  if (aarvo < 0.1f) gameObject().destroy();
}

void paketti::onCollisionEnter(const Collision2D&) {
  if (bump_) bump_->play();
  if (sound_) sound_->play();
}

}  // namespace mopo
