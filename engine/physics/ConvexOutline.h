#pragma once
// Outline helpers for polygon colliders: Box2D takes convex polygons of at most b2_maxPolygonVertices
// points, so larger convex outlines are cut into fan pieces that share edges.
#include <vector>

#include "engine/core/Math.h"

namespace mopo {

// True when the closed outline turns one way only (either winding); collinear points are allowed.
bool isConvex(const std::vector<Vec2>& outline);

// The convex hull, counter-clockwise, without collinear or near-duplicate points (closer than
// `weld`). Fewer than 3 points come back when the points enclose no area.
std::vector<Vec2> convexHull(std::vector<Vec2> points, float weld);

// Cuts a counter-clockwise convex outline into convex pieces of at most maxVertices points each.
std::vector<std::vector<Vec2>> splitConvex(const std::vector<Vec2>& hull, int maxVertices);

// Twice the signed area (positive for counter-clockwise).
float signedArea2(const std::vector<Vec2>& outline);

}  // namespace mopo
