/*
 * Walks the object tree under the canvas twice over: once to draw it and once, in reverse, to find
 * the topmost element under a point. Both walks skip inactive and removed objects, stop at nested
 * canvases and build transforms the same way, so what is hit matches what is drawn. A change to
 * the order or the skipping in one walk needs the same change in the other.
 */
#include "engine/ui/Canvas.h"

#include "engine/render/Screen.h"

namespace mopo::ui {

const TypeInfo& Canvas::staticType() {
  static const TypeInfo t = TypeBuilder<Canvas>("Canvas").field("sortingOrder", &Canvas::order).build();
  return t;
}

namespace {

UiElement* liveElement(const std::unique_ptr<Component>& c) {
  auto* e = dynamic_cast<UiElement*>(c.get());
  return e && e->isLive() ? e : nullptr;
}

// A canvas further down draws and hits its own tree.
bool startsOtherCanvas(const GameObject& o, bool root) { return !root && o.getComponent<Canvas>(); }

}  // namespace

Vec2 Canvas::box() const {
  const Screen s = screenOf(engine());
  return CanvasMapping::fit(s.width, s.height).size;
}

void Canvas::draw(DrawContext& context) { drawTree(context, gameObject(), DrawState{}, box(), true); }

void Canvas::drawTree(DrawContext& context, GameObject& object, const DrawState& parent, Vec2 box, bool root) {
  if (!object.activeSelf() || object.removed() || startsOtherCanvas(object, root)) return;
  DrawState state = parent;
  if (!root) state.transform = parent.transform * localTransformOf(object, box);
  const auto& components = object.components();
  // Tints are combined before anything draws, so an element listed early on the object also gets
  // the tint of a later one. Children inherit the result through state.
  for (const auto& c : components)
    if (UiElement* e = liveElement(c)) state.tint = tinted(state.tint, e->tint());
  for (const auto& c : components)
    if (UiElement* e = liveElement(c)) e->drawElement(context, state);
  for (const auto& c : components)
    if (UiElement* e = liveElement(c)) e->beginChildren(context, state);
  // Index loop: drawing must not change the tree, but a child list read by index survives if it does.
  for (std::size_t i = 0; i < object.children().size(); ++i) drawTree(context, *object.children()[i], state, box, false);
  // Unwinds in the opposite order to beginChildren, so that nested clips close innermost first.
  for (auto it = components.rbegin(); it != components.rend(); ++it)
    if (UiElement* e = liveElement(*it)) e->endChildren(context);
}

UiElement* Canvas::hitTest(Vec2 point) const {
  if (!isLive()) return nullptr;
  return hitTree(gameObject(), Affine{}, point, box(), true);
}

UiElement* Canvas::hitTree(GameObject& object, const Affine& parent, Vec2 point, Vec2 box, bool root) const {
  if (!object.activeSelf() || object.removed() || startsOtherCanvas(object, root)) return nullptr;
  Affine transform = root ? parent : parent * localTransformOf(object, box);
  const auto& components = object.components();
  bool childrenReachable = true;
  for (const auto& c : components) {
    UiElement* e = liveElement(c);
    if (!e) continue;
    // Returning here rules out the whole subtree, not just this element.
    if (!e->acceptsHits() || !e->passesFilter(point)) return nullptr;
    // Clipping shuts out just the children; the object's own elements are still tested below.
    if (e->clipsChildren() && !e->contains(transform, point)) childrenReachable = false;
  }
  if (childrenReachable) {
    const auto& children = object.children();
    // The last child draws on top, so it is asked first.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
      if (UiElement* hit = hitTree(**it, transform, point, box, false)) return hit;
  }
  for (auto it = components.rbegin(); it != components.rend(); ++it) {
    UiElement* e = liveElement(*it);
    if (e && e->raycastTarget && e->contains(transform, point)) return e;
  }
  return nullptr;
}

}  // namespace mopo::ui
