/*
 * Works out where a UI object sits on its canvas and in what colour by walking the parent links up
 * to the nearest object with a Canvas. Each step multiplies in that object's local transform,
 * adjusted by an enabled Anchor, or its tint. Drawing, bounds and point tests share that
 * transform. Nothing is cached, so a moved parent shows at the next call.
 */
#include "engine/ui/UiElement.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Anchor.h"
#include "engine/ui/Canvas.h"

namespace mopo::ui {

const TypeInfo& UiElement::staticType() {
  static const TypeInfo t = elementType<UiElement>("UiElement").build();
  return t;
}

Color tinted(Color c, Color t) { return {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a}; }

// Starts at the object itself and falls back to the topmost parent, so the result is never null
// but may have no Canvas.
GameObject* canvasObjectOf(const GameObject& object) {
  GameObject* o = const_cast<GameObject*>(&object);
  for (;; o = o->parent()) {
    if (o->getComponent<Canvas>() || !o->parent()) return o;
  }
}

Affine localTransformOf(const GameObject& o, Vec2 canvasBox) {
  const Anchor* anchor = o.getComponent<Anchor>();
  if (!anchor || !anchor->enabled) return Affine::trs(o.localPosition(), o.localEulerAngles(), o.localScale());
  const Vec2 shift = anchor->offset(canvasBox);
  const Vec3 p = o.localPosition() + Vec3{shift.x, shift.y, 0};
  return Affine::trs(p, o.localEulerAngles(), o.localScale() * anchor->fitScale(canvasBox));
}

Vec2 canvasBoxOf(const GameObject& object) {
  const GameObject* root = canvasObjectOf(object);
  const Canvas* canvas = root->getComponent<Canvas>();
  return canvas ? canvas->box() : Vec2{CanvasMapping::kReferenceWidth, CanvasMapping::kReferenceHeight};
}

Affine canvasTransformOf(const GameObject& object) {
  const GameObject* root = canvasObjectOf(object);
  const Vec2 box = canvasBoxOf(object);
  Affine t;
  // Parents multiply on the left, so the child's transform applies first: x 10 under an unrotated
  // parent at 100 with scale 2 lands at 120. The root's own transform is left out.
  for (const GameObject* o = &object; o != root; o = o->parent()) t = localTransformOf(*o, box) * t;
  return t;
}

namespace {

Color tintOfObject(const GameObject& o) {
  Color t{1, 1, 1, 1};
  for (const auto& c : o.components())
    if (auto* e = dynamic_cast<const UiElement*>(c.get()); e && e->isLive()) t = tinted(t, e->tint());
  return t;
}

}  // namespace

Color canvasTintOf(const GameObject& object) {
  const GameObject* root = canvasObjectOf(object);
  Color t = tintOfObject(object);
  // Unlike the transform, the tint includes the root's, counted once when the object is the root.
  for (const GameObject* o = &object; o != root;) {
    o = o->parent();
    t = tinted(t, tintOfObject(*o));
  }
  return t;
}

Canvas* UiElement::canvas() const { return canvasObjectOf(gameObject())->getComponent<Canvas>(); }

Affine UiElement::canvasTransform() const { return canvasTransformOf(gameObject()); }

Vec2 UiElement::canvasCentre() const { return canvasTransform().t.xy(); }

Rect boundsOf(const Affine& t, Vec2 size) {
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (float sx : {-0.5f, 0.5f})
    for (float sy : {-0.5f, 0.5f}) {
      // Rotation makes all four corners necessary: a 100 by 40 box turned 90 degrees has bounds 40
      // by 100.
      Vec3 p = t.apply({size.x * sx, size.y * sy, 0});
      x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
  return {x0, y0, x1 - x0, y1 - y0};
}

Rect UiElement::canvasRect() const { return boundsOf(canvasTransform(), size); }

bool UiElement::contains(const Affine& t, Vec2 p) const {
  // Undo the 2D part of the transform: the point in the element's own space.
  float a = t.m[0][0], b = t.m[0][1], c = t.m[1][0], d = t.m[1][1];
  float det = a * d - b * c;
  // A zero scale flattens the box and leaves no inverse, so no point hits it.
  if (std::fabs(det) < 1e-12f) return false;
  float px = p.x - t.t.x, py = p.y - t.t.y;
  // With scale 2, position 100 and width 100, a point at x 180 gives 80 * 2 / 4 = 40, inside the
  // half width of 50.
  float lx = (d * px - b * py) / det, ly = (-c * px + a * py) / det;
  return std::fabs(lx) <= size.x * 0.5f && std::fabs(ly) <= size.y * 0.5f;
}

int UiElement::sortingOrder() const {
  Canvas* c = canvas();
  return c ? c->sortingOrder() : 0;
}

void UiElement::draw(DrawContext& context) { drawElement(context, {canvasTransform(), canvasTintOf(gameObject())}); }

}  // namespace mopo::ui
