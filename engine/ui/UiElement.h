#pragma once
// The base of everything on a screen canvas: a box of `size` canvas units centred on its object, placed
// by the object's local transform relative to its parent up to the canvas. The canvas draws elements in
// hierarchy order and routes pointer and keyboard input to them through the hooks below.
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/input/InputEvent.h"
#include "engine/render/DrawContext.h"

namespace mopo::ui {

class Canvas;
class UiEvent;

// Where an element is drawn: its space to canvas units, and the tint its ancestors apply to it.
struct DrawState {
  Affine transform;
  Color tint{1, 1, 1, 1};
};

struct PointerEvent {
  int finger = -1;    // -1 is the mouse
  Vec2 position;      // canvas units
  Vec2 delta;         // canvas units since the previous move of this finger
  int clickCount = 1; // 2 for the second of two quick presses on the same element
};

// Answers false to let a hit at this canvas point pass through the element and its children.
using HitFilter = std::function<bool(Vec2 canvasPoint)>;

// A colour multiplied component by component by a tint.
Color tinted(Color color, Color tint);

class UiElement : public Component, public Drawable {
  MOPO_COMPONENT(UiElement)
 public:
  Vec2 size{100, 100};
  bool raycastTarget = true;
  HitFilter hitFilter;

  // Placement on the canvas; an element with no canvas above treats its root's space as the canvas.
  Canvas* canvas() const;
  Affine canvasTransform() const;
  Vec2 canvasCentre() const;
  Rect canvasRect() const;  // the bounding box of the element's corners
  // Whether a canvas point lies in the element's box, given the element's canvas transform.
  bool contains(const Affine& canvasTransform, Vec2 canvasPoint) const;
  bool passesFilter(Vec2 canvasPoint) const { return !hitFilter || hitFilter(canvasPoint); }

  // Drawing. The canvas draws its elements itself, in hierarchy order, so they are not handed to the
  // renderer one by one; draw() shows just this element where its canvas would put it.
  DrawPass drawPass() const override { return DrawPass::Ui; }
  int sortingOrder() const override;
  void draw(DrawContext& context) override;
  virtual void drawElement(DrawContext&, const DrawState&) {}
  // Around the drawing of the object's children (clipping).
  virtual void beginChildren(DrawContext&, const DrawState&) {}
  virtual void endChildren(DrawContext&) {}
  // Hits outside the element's box do not reach its children.
  virtual bool clipsChildren() const { return false; }
  // Multiplies the colours of this object and everything under it.
  virtual Color tint() const { return {1, 1, 1, 1}; }
  // False while the element and its children let hits pass through (a disabled button).
  virtual bool acceptsHits() const { return true; }

  // Pointer input. A press goes to the first element from the hit one up to the canvas that takes
  // presses; every press gets exactly one up or cancel, and a click when released over it.
  virtual bool handlesPress() const { return false; }
  virtual void onPointerDown(const PointerEvent&) {}
  virtual void onPointerUp(const PointerEvent&) {}
  virtual void onPointerClick(const PointerEvent&) {}
  // A drag took the finger over; no click follows.
  virtual void onPointerCancel(const PointerEvent& e) { onPointerUp(e); }
  virtual bool handlesDrag() const { return false; }
  virtual void onBeginDrag(const PointerEvent&) {}
  virtual void onDrag(const PointerEvent&) {}
  virtual void onEndDrag(const PointerEvent&) {}
  virtual bool handlesWheel() const { return false; }
  virtual void onWheel(float /*notches, up is positive*/) {}

  // Every event the element fires, with its field name, for checks that walk a scene's bindings.
  virtual void forEachEvent(const std::function<void(const char* name, const UiEvent&)>&) const {}

  // Keyboard focus, taken by a press on the element.
  virtual bool takesFocus() const { return false; }
  virtual void onFocus() {}
  virtual void onBlur() {}
  virtual void onTextInput(std::string_view) {}
  // Returns false to give the focus up (enter, escape).
  virtual bool onKey(KeyCode, bool /*shift*/) { return true; }
};

// The canvas (or a stand-in root) an object belongs to, and where it sits on it.
GameObject* canvasObjectOf(const GameObject& object);
Affine canvasTransformOf(const GameObject& object);
Color canvasTintOf(const GameObject& object);
// The box the canvas of this object shows, in canvas units (the screen's; the reference without a canvas).
Vec2 canvasBoxOf(const GameObject& object);
// The object's transform in its parent's space, laid out on a canvas of `canvasBox` (its Anchor).
Affine localTransformOf(const GameObject& object, Vec2 canvasBox);
// The canvas-aligned bounds of a box of `size` centred on the transform's origin.
Rect boundsOf(const Affine& transform, Vec2 size);

// A type builder that already has the fields every element shares.
template <class T>
TypeBuilder<T> elementType(std::string name) {
  TypeBuilder<T> b(std::move(name));
  b.template field<Vec2>("size", &UiElement::size).template field<bool>("raycastTarget", &UiElement::raycastTarget);
  return b;
}

}  // namespace mopo::ui
