#pragma once
// An element the player presses: buttons, fields, drop-downs. It can be switched off (`interactable`
// false: hits pass through it and its children, and it looks dimmed) and tints itself and its children
// by state. Several fingers may hold it at once; it counts as pressed from the first finger down to
// the last finger up.
#include "engine/ui/UiElement.h"

namespace mopo::ui {

class Selectable : public UiElement {
 public:
  bool interactable = true;
  Color normalTint{1, 1, 1, 1};
  Color pressedTint;
  Color disabledTint;

  Selectable();
  bool isPressed() const { return held_ > 0; }
  void setInteractable(int on) { interactable = on != 0; }

  bool handlesPress() const override { return true; }
  bool acceptsHits() const override { return interactable; }
  Color tint() const override;
  void onPointerDown(const PointerEvent& e) override;
  void onPointerUp(const PointerEvent& e) override;
  void onPointerClick(const PointerEvent& e) override;

 protected:
  // The first finger down, the last finger up, and a release over the element while interactable.
  virtual void pressed(const PointerEvent&) {}
  virtual void released(const PointerEvent&) {}
  virtual void clicked(const PointerEvent&) {}

 private:
  int held_ = 0;
};

// A type builder with the fields of every selectable.
template <class T>
TypeBuilder<T> selectableType(std::string name) {
  TypeBuilder<T> b = elementType<T>(std::move(name));
  b.template field<bool>("interactable", &Selectable::interactable)
      .template field<Color>("normalTint", &Selectable::normalTint)
      .template field<Color>("pressedTint", &Selectable::pressedTint)
      .template field<Color>("disabledTint", &Selectable::disabledTint)
      .readonly("pressed", [](const T& s) { return Value{s.isPressed()}; })
      .op("setInteractable", static_cast<void (T::*)(int)>(&Selectable::setInteractable));
  return b;
}

}  // namespace mopo::ui
