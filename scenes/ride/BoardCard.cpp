/*
 * Finds the Image on its own object once at start, then shows or hides it each frame by whether
 * either text is non-empty.
 */
#include "scenes/ride/BoardCard.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace mopo {

const TypeInfo& BoardCard::staticType() {
  static const TypeInfo info = TypeBuilder<BoardCard>("BoardCard").build();
  return info;
}

void BoardCard::start() {
  back_ = gameObject().getComponent<ui::Image>();
  update();
}

void BoardCard::update() {
  if (!back_) return;
  const bool said = (board && !board->text.empty()) || (place && !place->text.empty());
  // Only the picture is switched, so the component stays active and can show it again.
  back_->enabled = said;
}

}  // namespace mopo
