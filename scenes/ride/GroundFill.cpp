/*
 * Draws one flat rectangle hanging below the object, in the object's own frame, so moving, turning
 * or scaling the object carries the fill along.
 */
#include "scenes/ride/GroundFill.h"

#include "engine/core/GameObject.h"

namespace mopo {

const TypeInfo& GroundFill::staticType() {
  static const TypeInfo info = TypeBuilder<GroundFill>("GroundFill")
                                   .field("width", &GroundFill::width)
                                   .field("depth", &GroundFill::depth)
                                   .field("color", &GroundFill::color)
                                   .field("order", &GroundFill::order)
                                   .build();
  return info;
}

void GroundFill::draw(DrawContext& context) {
  const Affine& m = gameObject().localToWorld();
  // Shifting the centre down by half the depth puts the top edge at local y = 0: with depth 200
  // the centre is at -100.
  context.fillRect(m * Affine::trs({0, -depth * 0.5f, 0}, {}, {1, 1, 1}), {width, depth}, color);
}

}  // namespace mopo
