/*
 * Turns a size and offset into four corners for the base class to make fixtures from; either
 * setter stores its value, then rebuilds at once.
 */
#include "engine/physics/BoxCollider2D.h"

namespace mopo {

const TypeInfo& BoxCollider2D::staticType() {
  static const TypeInfo t = [] {
    TypeBuilder<BoxCollider2D> b("BoxCollider2D");
    b.readonly("size", [](const BoxCollider2D& c) { return Value(c.size()); })
        .readonly("offset", [](const BoxCollider2D& c) { return Value(c.offset()); });
    return colliderFields(b).build();
  }();
  return t;
}

void BoxCollider2D::setSize(Vec2 s) {
  size_ = s;
  rebuild();
}

void BoxCollider2D::setOffset(Vec2 o) {
  offset_ = o;
  rebuild();
}

void BoxCollider2D::buildShapes(const Frame2D& toBody) {
  // Size (2, 1) with no offset gives corners (-1, -0.5) to (1, 0.5), each mapped separately.
  Vec2 h = size_ * 0.5f;
  addConvex({toBody.apply(offset_ + Vec2{-h.x, -h.y}), toBody.apply(offset_ + Vec2{h.x, -h.y}),
             toBody.apply(offset_ + Vec2{h.x, h.y}), toBody.apply(offset_ + Vec2{-h.x, h.y})});
}

}  // namespace mopo
