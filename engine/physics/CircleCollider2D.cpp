/*
 * Gives Box2D one round shape from a radius and offset; either setter stores its value, then
 * rebuilds at once.
 */
#include "engine/physics/CircleCollider2D.h"

#include <box2d/box2d.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Box2DConvert.h"

namespace mopo {

const TypeInfo& CircleCollider2D::staticType() {
  static const TypeInfo t = [] {
    TypeBuilder<CircleCollider2D> b("CircleCollider2D");
    b.readonly("radius", [](const CircleCollider2D& c) { return Value(c.radius()); })
        .readonly("offset", [](const CircleCollider2D& c) { return Value(c.offset()); });
    return colliderFields(b).build();
  }();
  return t;
}

void CircleCollider2D::setRadius(float r) {
  radius_ = r;
  rebuild();
}

void CircleCollider2D::setOffset(Vec2 o) {
  offset_ = o;
  rebuild();
}

void CircleCollider2D::buildShapes(const Frame2D& toBody) {
  b2CircleShape shape;
  shape.m_p = toB2(toBody.apply(offset_));
  // A radius of 0.5 under scale (2, 1) becomes 1.
  shape.m_radius = radius_ * toBody.maxScale();
  // Written as a negated comparison so that a NaN radius is turned away too. The body stays, so a
  // later larger radius gets a shape again.
  if (!(shape.m_radius > b2_linearSlop)) {
    log::warning("circle collider on " + gameObject().name() + " is too small; it has no shape");
    return;
  }
  addShape(shape);
}

}  // namespace mopo
