/*
 * At start, makes its object's button pressable and empties the label found under child 1. A
 * missing button is passed over silently, while a missing child or label is logged.
 */
#include "game/garage/daystounlock.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace mopo {

const TypeInfo& daystounlock::staticType() {
  static const TypeInfo t = TypeBuilder<daystounlock>("daystounlock").build();
  return t;
}

void daystounlock::start() {
  if (auto* button = gameObject().getComponent<ui::Button>()) button->interactable = true;
  GameObject* hint = gameObject().child(1);
  ui::Text* label = hint ? hint->getComponentInChildren<ui::Text>(true) : nullptr;
  if (!label) {
    log::warning("daystounlock on " + gameObject().name() + " has no label on its child 1");
    return;
  }
  label->text.clear();
}

}  // namespace mopo
