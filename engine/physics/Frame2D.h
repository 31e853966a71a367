#pragma once
// A 2D affine map (linear part plus translation). Colliders use it to carry their outline from their
// own object's space into the frame of the body they sit on, scale and all.
#include "engine/core/Math.h"

namespace mopo {

struct Frame2D {
  // x' = a x + b y + t.x ; y' = c x + d y + t.y
  float a = 1, b = 0, c = 0, d = 1;
  Vec2 t;

  // The xy part of a 3D transform.
  static Frame2D fromAffine(const Affine& m);
  // Rotation (radians) then translation, no scale.
  static Frame2D rigid(Vec2 position, float radians);

  Vec2 apply(Vec2 p) const { return {a * p.x + b * p.y + t.x, c * p.x + d * p.y + t.y}; }
  Frame2D operator*(const Frame2D& o) const;
  Frame2D inverse() const;
  float determinant() const { return a * d - b * c; }
  // The largest factor the map stretches a length by along its axes; circles scale by it.
  float maxScale() const;
  // Equal up to float noise from recomputing the same transform chain.
  bool nearlyEquals(const Frame2D& o) const;
};

}  // namespace mopo
