/*
 * A touch sets a flag, and the physics step then lowers one value that serves as both opacity and
 * remaining lifetime.
 */
#include "game/tracks/porttiosa2.h"

#include "engine/core/GameObject.h"
#include "engine/render/SpriteRenderer.h"

namespace mopo {

const TypeInfo& porttiosa2::staticType() {
  static const TypeInfo t = TypeBuilder<porttiosa2>("porttiosa2")
                                .op("koskee", &porttiosa2::koskee)
                                .field("osui", &porttiosa2::osui)
                                .field("mytimer", &porttiosa2::mytimer)
                                .build();
  return t;
}

void porttiosa2::start() { sprite_ = gameObject().getComponent<SpriteRenderer>(); }

// Repeated touches are harmless: the flag is already 1 and the fade does not restart.
void porttiosa2::koskee() { osui = 1; }

void porttiosa2::fixedUpdate() {
  if (osui != 1) return;
  mytimer -= 0.05f;
  if (sprite_) sprite_->color = Color{1, 1, 1, mytimer};
  // The countdown runs without a sprite too, so the piece is still removed.
  if (mytimer < 0) gameObject().destroy();
}

}  // namespace mopo
