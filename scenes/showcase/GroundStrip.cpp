/*
 * Paints a flat strip of ground as four overlapping rectangles in the object's local space, and
 * publishes its sizes, colours and draw order as named fields.
 */
#include "scenes/showcase/GroundStrip.h"

#include "engine/core/GameObject.h"

namespace mopo {

const TypeInfo& GroundStrip::staticType() {
  static const TypeInfo info = TypeBuilder<GroundStrip>("GroundStrip")
                                   .field("width", &GroundStrip::width)
                                   .field("depth", &GroundStrip::depth)
                                   .field("grass", &GroundStrip::grass)
                                   .field("grassColor", &GroundStrip::grassColor)
                                   .field("grassEdge", &GroundStrip::grassEdge)
                                   .field("earthColor", &GroundStrip::earthColor)
                                   .field("earthDark", &GroundStrip::earthDark)
                                   .field("order", &GroundStrip::order)
                                   .build();
  return info;
}

void GroundStrip::draw(DrawContext& context) {
  const Affine& m = gameObject().localToWorld();
  // `top` is the band's upper edge; the matrix needs its centre, half a height lower.
  auto band = [&](float top, float height, Color c) {
    context.fillRect(m * Affine::trs({0, top - height * 0.5f, 0}, {}, {1, 1, 1}), {width, height}, c);
  };
  // Earth, a darker layer deeper down, then the grass with a light lip along its top.
  band(0.f, depth, earthColor);
  // The factors 0.45 and 0.55 add up to 1, so the dark layer ends where the earth does: with depth
  // 4 it runs from -1.8 down to -4.
  band(-depth * 0.45f, depth * 0.55f, earthDark);
  band(0.f, grass, grassColor);
  band(0.f, grass * 0.3f, grassEdge);
}

}  // namespace mopo
