#pragma once
// The root of a screen UI. Every element under the canvas object is drawn in hierarchy order (parents
// before children, earlier siblings first) so later ones cover earlier ones and clips nest; hit testing
// walks the same order backwards. Canvas units: the screen's shorter side is 720 of them (CanvasMapping),
// origin at the centre, y up. The canvas object's own transform is ignored: canvas space is its local space.
#include "engine/ui/UiElement.h"

namespace mopo::ui {

class Canvas : public Component, public Drawable {
  MOPO_COMPONENT(Canvas)
 public:
  int order = 0;  // canvases with a higher order draw above and take hits first

  Drawable* asDrawable() override { return this; }
  DrawPass drawPass() const override { return DrawPass::Ui; }
  int sortingOrder() const override { return order; }
  void draw(DrawContext& context) override;

  // The topmost element under a canvas point that takes the hit: live, raycastTarget, its box contains
  // the point, and neither it nor any ancestor filters the hit out, refuses hits or clips the point away.
  UiElement* hitTest(Vec2 canvasPoint) const;

  // The canvas units the screen shows: 1280x720 on a 16:9 landscape screen, 720x1280 held upright.
  Vec2 box() const;

 private:
  void drawTree(DrawContext& context, GameObject& object, const DrawState& parent, Vec2 box, bool root);
  UiElement* hitTree(GameObject& object, const Affine& parent, Vec2 point, Vec2 box, bool root) const;
};

}  // namespace mopo::ui
