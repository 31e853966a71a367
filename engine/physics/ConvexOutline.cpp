/*
 * Prepares point sets as convex polygons. convexHull wraps the points, welds close neighbours and
 * uses signedArea2 to reject slivers; splitConvex cuts such a hull to a vertex limit. isConvex
 * only tests an outline, with the same cross product, which is positive for a left turn.
 */
#include "engine/physics/ConvexOutline.h"

#include <algorithm>
#include <cmath>

namespace mopo {

namespace {

float cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

}  // namespace

bool isConvex(const std::vector<Vec2>& outline) {
  const std::size_t n = outline.size();
  if (n < 3) return false;
  int sign = 0;
  for (std::size_t i = 0; i < n; ++i) {
    float z = cross(outline[i], outline[(i + 1) % n], outline[(i + 2) % n]);
    // A nearly straight corner has no dependable sign, so it has no vote; if every corner is
    // straight, sign stays 0 and the outline is refused.
    if (std::fabs(z) < 1e-9f) continue;
    int s = z > 0 ? 1 : -1;
    if (sign != 0 && s != sign) return false;
    sign = s;
  }
  return sign != 0;
}

std::vector<Vec2> convexHull(std::vector<Vec2> pts, float weld) {
  // Andrew's monotone chain; strict turns drop collinear points.
  std::sort(pts.begin(), pts.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  std::vector<Vec2> hull(2 * pts.size() + 1);
  std::size_t k = 0;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
    hull[k++] = pts[i];
  }
  // The upper chain walks back from the second-last point; lower keeps its pops from eating into
  // the finished lower chain.
  for (std::size_t i = pts.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
    hull[k++] = pts[i];
  }
  // The walk ends by pushing the starting point again, so drop that copy.
  hull.resize(k > 1 ? k - 1 : k);
  // Weld points Box2D would merge anyway, so the piece count we plan is the count it gets.
  std::vector<Vec2> out;
  const float weld2 = weld * weld;
  for (Vec2 p : hull) {
    if (!out.empty()) {
      Vec2 d = p - out.back();
      if (d.dot(d) < weld2) continue;
    }
    out.push_back(p);
  }
  // The outline is closed, so its last point must also keep its distance from the first.
  while (out.size() > 1) {
    Vec2 d = out.front() - out.back();
    if (d.dot(d) >= weld2) break;
    out.pop_back();
  }
  if (out.size() >= 3 && signedArea2(out) <= weld2) out.clear();
  return out;
}

std::vector<std::vector<Vec2>> splitConvex(const std::vector<Vec2>& hull, int maxVertices) {
  std::vector<std::vector<Vec2>> pieces;
  const std::size_t n = hull.size();
  // A limit below 3 would make the fan's step m - 2 zero or less.
  const std::size_t m = static_cast<std::size_t>(std::max(maxVertices, 3));
  if (n <= m) {
    pieces.push_back(hull);
    return pieces;
  }
  // Fan from vertex 0: each piece takes vertex 0 and a run of neighbours, sharing its last edge.
  for (std::size_t start = 1; start + 1 < n; start += m - 2) {
    // With 10 points and a limit of 8 the pieces are 0 to 7, then 0, 7, 8, 9.
    std::vector<Vec2> piece{hull[0]};
    for (std::size_t i = start; i < n && piece.size() < m; ++i) piece.push_back(hull[i]);
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

float signedArea2(const std::vector<Vec2>& outline) {
  float area = 0;
  const std::size_t n = outline.size();
  for (std::size_t i = 0; i < n; ++i) {
    Vec2 p = outline[i], q = outline[(i + 1) % n];
    area += p.x * q.y - q.x * p.y;
  }
  return area;
}

}  // namespace mopo
