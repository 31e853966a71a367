#pragma once
// Lays a UI object out to the screen instead of the 1280x720 reference. The canvas is as many units
// wide and tall as the window's aspect gives (its shorter side is always 720), so an object that must
// stay against an edge or in a corner counts its local position from a point of the canvas box, and a
// panel designed for the reference shrinks until it fits a narrower or shorter screen.
//
// The point is a fraction of the canvas box, added to the object's local position in its parent's
// space: meant for objects whose parent sits at the canvas centre (the canvas itself, a panel root,
// a group). A panel root hidden at (9990, 9990) takes its anchored children along, so hiding works.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace mopo::ui {

class Anchor : public Component {
  MOPO_COMPONENT(Anchor)
 public:
  // Where the local position counts from: (0, 0) the centre, (-0.5, 0.5) the top-left corner,
  // (0.5, -0.5) the bottom-right.
  Vec2 point;
  // Non-zero: the object shrinks (never grows) so that a box this size fits the canvas.
  Vec2 fitSize;
  // A second placement for narrower canvases (width / height below tallAspect; 1: taller than wide):
  // its point, a shift added to the local position, and its own fit size (zero: none).
  bool tallPlacement = false;
  float tallAspect = 1.f;
  Vec2 tallPoint;
  Vec2 tallShift;
  Vec2 tallFitSize;

  bool usesTallPlacement(Vec2 canvasBox) const { return tallPlacement && canvasBox.x < canvasBox.y * tallAspect; }

  Vec2 offset(Vec2 canvasBox) const;
  float fitScale(Vec2 canvasBox) const;
};

// The object's anchor, created when it has none. `point` as above.
Anchor& anchorTo(GameObject& object, Vec2 point);
// Shrinks the object to fit the canvas as a box of `size` would.
Anchor& fitToScreen(GameObject& object, Vec2 size);
// On narrower canvases (see tallAspect) the object stands at `at` from `point` instead of its local position.
Anchor& placeWhenTall(GameObject& object, Vec2 point, Vec2 at, float tallAspect = 1.f);

}  // namespace mopo::ui
