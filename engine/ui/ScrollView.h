#pragma once
// A vertical scroll view: its box is the viewport, and a content object (by default its first child)
// slides up and down inside it, clipped to the box. The content's height is the size of the content's
// element. Position 1 shows the top of the content, 0 the bottom. Dragging a finger or turning the
// mouse wheel scrolls; a tap that does not move past the input's drag threshold still presses what is
// under it.
#include "engine/ui/UiElement.h"

namespace mopo::ui {

class ScrollView : public UiElement {
  MOPO_COMPONENT(ScrollView)
 public:
  Ref<GameObject> content;  // empty: the first child
  float wheelStep = 60.f;   // canvas units a wheel notch scrolls

  GameObject* contentObject() const;
  float contentHeight() const;
  // How far the content can move, in the view's own units.
  float scrollRange() const;
  float scrollPosition() const;
  void setScrollPosition(float position);
  void scrollToTop() { setScrollPosition(1.f); }
  // Moves the content up by `amount` of the view's units (towards the bottom of the content), clamped.
  void scrollBy(float amount);
  bool isDragging() const { return dragging_; }

  bool clipsChildren() const override { return true; }
  void beginChildren(DrawContext& context, const DrawState& state) override;
  void endChildren(DrawContext& context) override { context.popClip(); }
  bool handlesDrag() const override { return true; }
  void onBeginDrag(const PointerEvent&) override { dragging_ = true; }
  void onDrag(const PointerEvent& e) override;
  void onEndDrag(const PointerEvent&) override { dragging_ = false; }
  bool handlesWheel() const override { return true; }
  void onWheel(float notches) override { scrollBy(-notches * wheelStep); }

 private:
  float topY() const;  // the content's local y at position 1
  bool dragging_ = false;
};

}  // namespace mopo::ui
