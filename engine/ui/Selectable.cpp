/*
 * Counts the fingers on the element, firing pressed() as the count leaves 0 and released() as it
 * returns there.
 */
#include "engine/ui/Selectable.h"

#include "engine/ui/Look.h"

namespace mopo::ui {

Selectable::Selectable() : pressedTint(look::kPressedTint), disabledTint(look::kDisabledTint) {}

Color Selectable::tint() const {
  if (!interactable) return disabledTint;
  return held_ > 0 ? pressedTint : normalTint;
}

void Selectable::onPointerDown(const PointerEvent& e) {
  if (++held_ == 1) pressed(e);
}

void Selectable::onPointerUp(const PointerEvent& e) {
  if (held_ > 0 && --held_ == 0) released(e);
}

void Selectable::onPointerClick(const PointerEvent& e) {
  // The up event must arrive before its click, or held_ still blocks it.
  if (held_ == 0 && interactable) clicked(e);
}

}  // namespace mopo::ui
