#pragma once
// An axis-aligned box in world units.
#include "engine/core/Math.h"

namespace mopo {

struct Bounds2D {
  Vec2 min, max;
  Vec2 centre() const { return (min + max) * 0.5f; }
  Vec2 size() const { return max - min; }
  bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

}  // namespace mopo
