/*
 * Registers the shortcut with the UiInput service on start and unregisters it on destroy, doing
 * nothing where that service is absent; the type info exposes the action read-only, as an int.
 */
#include "engine/ui/KeyShortcut.h"

#include "engine/core/Engine.h"
#include "engine/ui/UiInput.h"

namespace mopo::ui {

const TypeInfo& KeyShortcut::staticType() {
  static const TypeInfo t =
      TypeBuilder<KeyShortcut>("KeyShortcut")
          .readonly("action", [](const KeyShortcut& k) { return Value(static_cast<int>(k.action)); })
          .build();
  return t;
}

void KeyShortcut::start() {
  if (auto* ui = engine().services().get<UiInput>()) ui->addShortcut(*this);
}

void KeyShortcut::onDestroy() {
  if (auto* ui = engine().services().get<UiInput>()) ui->removeShortcut(*this);
}

}  // namespace mopo::ui
