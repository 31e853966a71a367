#pragma once
// A button: press when the first finger goes down on it, release when the last one lifts, click when
// that release is over the button. Each event runs its bindings (operations by name on target objects).
// Its looks come from its children (usually an Image and a Text), which it tints by state.
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace mopo::ui {

class Button : public Selectable {
  MOPO_COMPONENT(Button)
 public:
  UiEvent onPress;
  UiEvent onRelease;
  UiEvent onClick;

  void forEachEvent(const std::function<void(const char*, const UiEvent&)>& f) const override {
    f("onPress", onPress);
    f("onRelease", onRelease);
    f("onClick", onClick);
  }

 protected:
  void pressed(const PointerEvent&) override { onPress.fire(); }
  void released(const PointerEvent&) override { onRelease.fire(); }
  void clicked(const PointerEvent&) override { onClick.fire(); }
};

}  // namespace mopo::ui
