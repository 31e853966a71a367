#include "engine/physics/EdgeCollider2D.h"

#include <algorithm>

#include <box2d/box2d.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Box2DConvert.h"

namespace mopo {

const TypeInfo& EdgeCollider2D::staticType() {
  static const TypeInfo t = [] {
    TypeBuilder<EdgeCollider2D> b("EdgeCollider2D");
    b.readonly("pointCount", [](const EdgeCollider2D& c) { return Value(static_cast<int>(c.points().size())); })
        .readonly("offset", [](const EdgeCollider2D& c) { return Value(c.offset()); });
    return colliderFields(b).build();
  }();
  return t;
}

void EdgeCollider2D::setPoints(std::vector<Vec2> points) {
  points_ = std::move(points);
  rebuild();
}

void EdgeCollider2D::setOffset(Vec2 o) {
  offset_ = o;
  rebuild();
}

void EdgeCollider2D::buildShapes(const Frame2D& toBody) {
  if (points_.empty()) return;  // not given yet
  std::vector<b2Vec2> v;
  v.reserve(points_.size());
  bool merged = false;
  for (Vec2 p : points_) {
    b2Vec2 q = toB2(toBody.apply(p + offset_));
    if (!v.empty() && b2DistanceSquared(v.back(), q) <= b2_linearSlop * b2_linearSlop) {
      merged = true;
      continue;
    }
    v.push_back(q);
  }
  if (merged) log::warning("edge collider on " + gameObject().name() + " had points too close together; merged them");
  if (v.size() < 2) {
    log::warning("edge collider on " + gameObject().name() + " needs two points apart; it has no shape");
    return;
  }
  // A mirror flips which side of the line is to the right; keep the drawn solid side solid.
  if (toBody.determinant() < 0) std::reverse(v.begin(), v.end());
  // Ghost vertices continue the end segments straight, so bodies roll smoothly off the ends.
  b2Vec2 prev = v[0] + (v[0] - v[1]);
  b2Vec2 next = v.back() + (v.back() - v[v.size() - 2]);
  b2ChainShape chain;
  chain.CreateChain(v.data(), static_cast<int32>(v.size()), prev, next);
  addShape(chain);
}

}  // namespace mopo
