#pragma once
// Conversions between engine vectors and Box2D's. Only physics sources include Box2D.
#include <box2d/box2d.h>

#include "engine/core/Math.h"

namespace mopo {

inline b2Vec2 toB2(Vec2 v) { return {v.x, v.y}; }
inline Vec2 fromB2(const b2Vec2& v) { return {v.x, v.y}; }

}  // namespace mopo
