/*
 * Turns a canvas box into an offset and a shrink factor for a UI object, choosing on each call
 * between the normal and the tall placement. The free functions find or create the object's anchor
 * and write just their own fields, so they can be combined on one object.
 */
#include "engine/ui/Anchor.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace mopo::ui {

const TypeInfo& Anchor::staticType() {
  static const TypeInfo t = TypeBuilder<Anchor>("Anchor")
                                .field("point", &Anchor::point)
                                .field("fitSize", &Anchor::fitSize)
                                .field("tallPlacement", &Anchor::tallPlacement)
                                .field("tallAspect", &Anchor::tallAspect)
                                .field("tallPoint", &Anchor::tallPoint)
                                .field("tallShift", &Anchor::tallShift)
                                .field("tallFitSize", &Anchor::tallFitSize)
                                .build();
  return t;
}

Vec2 Anchor::offset(Vec2 box) const {
  const bool tall = usesTallPlacement(box);
  const Vec2 p = tall ? tallPoint : point;
  // In a 1280x720 box the point (-0.5, 0.5) gives (-640, 360), the top-left corner.
  const Vec2 o{p.x * box.x, p.y * box.y};
  return tall ? o + tallShift : o;
}

float Anchor::fitScale(Vec2 box) const {
  const Vec2 fit = usesTallPlacement(box) ? tallFitSize : fitSize;
  if (fit.x <= 0.f || fit.y <= 0.f) return 1.f;
  // A 1280x720 fit size in a 720x1280 box gives min(1, 0.5625, 1.78) = 0.5625.
  return std::min({1.f, box.x / fit.x, box.y / fit.y});
}

Anchor& anchorTo(GameObject& object, Vec2 point) {
  Anchor* a = object.getComponent<Anchor>();
  if (!a) a = &object.addComponent<Anchor>();
  a->point = point;
  return *a;
}

Anchor& placeWhenTall(GameObject& object, Vec2 point, Vec2 at, float tallAspect) {
  Anchor* a = object.getComponent<Anchor>();
  if (!a) a = &object.addComponent<Anchor>();
  a->tallPlacement = true;
  a->tallAspect = tallAspect;
  a->tallPoint = point;
  const Vec3 p = object.localPosition();
  // Measured from the local position at the time of this call, so position the object first.
  a->tallShift = {at.x - p.x, at.y - p.y};
  return *a;
}

Anchor& fitToScreen(GameObject& object, Vec2 size) {
  Anchor* a = object.getComponent<Anchor>();
  if (!a) a = &object.addComponent<Anchor>();
  a->fitSize = size;
  return *a;
}

}  // namespace mopo::ui
