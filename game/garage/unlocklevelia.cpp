/*
 * Switches on a page button at start and hides its extra text if the scene says it has one.
 */
#include "game/garage/unlocklevelia.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"

namespace mopo {

const TypeInfo& unlocklevelia::staticType() {
  static const TypeInfo t = TypeBuilder<unlocklevelia>("unlocklevelia")
                                .field("onkoalatekstia", &unlocklevelia::onkoalatekstia)
                                .build();
  return t;
}

void unlocklevelia::start() {
  if (auto* button = gameObject().getComponent<ui::Button>()) button->interactable = true;
  // The default is 0, so buttons without an extra text stop here and raise no warning about child
  // 2.
  if (onkoalatekstia != 1) return;
  if (GameObject* extra = gameObject().child(2)) extra->setActive(false);
  else log::warning("unlocklevelia on " + gameObject().name() + " has no child 2 to hide");
}

}  // namespace mopo
