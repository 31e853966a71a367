/*
 * Registers the Button type with what selectableType supplies, adding no fields.
 */
#include "engine/ui/Button.h"

namespace mopo::ui {

const TypeInfo& Button::staticType() {
  static const TypeInfo t = selectableType<Button>("Button").build();
  return t;
}

}  // namespace mopo::ui
