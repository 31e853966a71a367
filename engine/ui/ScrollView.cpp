/*
 * Scrolls by moving the content object's local y between topY() and topY() + scrollRange(); no
 * scroll offset is stored, so the position is always read back from the content itself. Setting a
 * position, dragging and the wheel all clamp to that span, and a missing content object makes them
 * do nothing.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>

namespace mopo::ui {

const TypeInfo& ScrollView::staticType() {
  static const TypeInfo t = elementType<ScrollView>("ScrollView")
                                .field("wheelStep", &ScrollView::wheelStep)
                                .readonly("scrollPosition", [](const ScrollView& v) { return Value{v.scrollPosition()}; })
                                .readonly("contentHeight", [](const ScrollView& v) { return Value{v.contentHeight()}; })
                                .op("setScrollPosition", &ScrollView::setScrollPosition)
                                .op("scrollBy", &ScrollView::scrollBy)
                                .op("scrollToTop", &ScrollView::scrollToTop)
                                .build();
  return t;
}

GameObject* ScrollView::contentObject() const {
  if (GameObject* c = content.get()) return c;
  const GameObject& self = gameObject();
  return self.childCount() > 0 ? self.child(0) : nullptr;
}

float ScrollView::contentHeight() const {
  GameObject* c = contentObject();
  if (!c) return 0.f;
  auto* e = c->getComponent<UiElement>();
  // The range is in the view's units, so the content's own scale counts; content without a
  // UiElement has height 0 and cannot scroll.
  return e ? e->size.y * c->localScale().y : 0.f;
}

float ScrollView::scrollRange() const { return std::max(contentHeight() - size.y, 0.f); }

// Boxes are centred on their origins, so the top edges meet at half the height difference. A 400
// high view with 1000 high content gives -300 at position 1 and, with a range of 600, +300 at
// position 0.
float ScrollView::topY() const { return (size.y - contentHeight()) * 0.5f; }

float ScrollView::scrollPosition() const {
  GameObject* c = contentObject();
  float range = scrollRange();
  // Content that fits has no range to divide by and reports the top.
  if (!c || range <= 0.f) return 1.f;
  return clamp01(1.f - (c->localPosition().y - topY()) / range);
}

void ScrollView::setScrollPosition(float position) {
  GameObject* c = contentObject();
  if (!c) return;
  Vec3 p = c->localPosition();
  p.y = topY() + (1.f - clamp01(position)) * scrollRange();
  c->setLocalPosition(p);
}

void ScrollView::scrollBy(float amount) {
  GameObject* c = contentObject();
  if (!c) return;
  Vec3 p = c->localPosition();
  float top = topY();
  p.y = std::clamp(p.y + amount, top, top + scrollRange());
  c->setLocalPosition(p);
}

void ScrollView::onDrag(const PointerEvent& e) {
  // The finger moves in canvas units; the content moves in the view's own units.
  Affine t = canvasTransform();
  // The length of the transformed y axis is the view's vertical scale: at scale 2, a drag of 10
  // canvas units moves the content 5.
  float scale = Vec2(t.m[0][1], t.m[1][1]).length();
  if (scale > 1e-6f) scrollBy(e.delta.y / scale);
}

void ScrollView::beginChildren(DrawContext& context, const DrawState& state) {
  context.pushClip(boundsOf(state.transform, size));
}

}  // namespace mopo::ui
