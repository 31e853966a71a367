#include "engine/render/vector/Rasterizer.h"

#include <algorithm>
#include <cmath>

namespace mopo::vector {

void Rasterizer::reset(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  edges_.clear();
}

void Rasterizer::addPolygon(std::span<const Vec2> points) {
  if (points.size() < 3) return;
  for (std::size_t i = 0; i < points.size(); ++i) addClippedEdge(points[i], points[(i + 1) % points.size()]);
}

void Rasterizer::addContours(const std::vector<Contour>& contours) {
  for (const Contour& c : contours) addPolygon(c.points);
}

// Splits the edge where it leaves the columns [0, width] and pins the outside parts to the border:
// an edge left of the image still changes the winding of every pixel to its right, so it becomes a
// vertical edge at x = 0; right of the image nothing is visible, so it lands in the spill column.
void Rasterizer::addClippedEdge(Vec2 a, Vec2 b) {
  if (a.y == b.y || !std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y))
    return;
  if ((a.y <= 0 && b.y <= 0) || (a.y >= height_ && b.y >= height_)) return;
  float w = static_cast<float>(width_);
  Vec2 pts[4] = {a};
  int count = 1;
  float cuts[2] = {(0 - a.x) / (b.x - a.x), (w - a.x) / (b.x - a.x)};
  if (cuts[0] > cuts[1]) std::swap(cuts[0], cuts[1]);
  for (float t : cuts)
    if (t > 0 && t < 1) pts[count++] = a + (b - a) * t;
  pts[count++] = b;
  for (int i = 0; i + 1 < count; ++i) {
    Vec2 p = pts[i], q = pts[i + 1];
    p.x = std::clamp(p.x, 0.f, w);
    q.x = std::clamp(q.x, 0.f, w);
    // Nearly flat pieces add no visible coverage and would blow up the slope.
    if (std::fabs(q.y - p.y) < 1e-6f) continue;
    if (edges_.empty()) {
      minX_ = maxX_ = p.x;
      minY_ = maxY_ = p.y;
    }
    minX_ = std::min({minX_, p.x, q.x});
    maxX_ = std::max({maxX_, p.x, q.x});
    minY_ = std::min({minY_, p.y, q.y});
    maxY_ = std::max({maxY_, p.y, q.y});
    edges_.push_back({p, q});
  }
}

void Rasterizer::prepareCells() {
  if (edges_.empty()) {
    boxW_ = boxH_ = 0;
    return;
  }
  boxX_ = std::clamp(static_cast<int>(std::floor(minX_)), 0, width_);
  boxY_ = std::clamp(static_cast<int>(std::floor(minY_)), 0, height_);
  boxW_ = std::clamp(static_cast<int>(std::ceil(maxX_)), 0, width_) - boxX_;
  boxH_ = std::clamp(static_cast<int>(std::ceil(maxY_)), 0, height_) - boxY_;
  if (boxW_ <= 0 || boxH_ <= 0) {
    boxW_ = boxH_ = 0;
    return;
  }
  cells_.assign(static_cast<std::size_t>(boxW_ + 2) * boxH_, 0.f);
  for (const Edge& e : edges_) accumulate(e);
}

// Walks the edge one pixel row at a time. In each row the edge covers a trapezoid; its area left of
// each cell boundary goes into the cells so that the row's running sum is the covered fraction.
void Rasterizer::accumulate(const Edge& edge) {
  Vec2 p0 = edge.from, p1 = edge.to;
  float dir = 1;
  if (p0.y > p1.y) {
    std::swap(p0, p1);
    dir = -1;
  }
  float top = std::max(p0.y, static_cast<float>(boxY_));
  float bottom = std::min(p1.y, static_cast<float>(boxY_ + boxH_));
  if (top >= bottom) return;
  const float dxdy = (p1.x - p0.x) / (p1.y - p0.y);
  const float maxX = static_cast<float>(boxW_);
  const int stride = boxW_ + 2;
  float x = p0.x + (top - p0.y) * dxdy - static_cast<float>(boxX_);

  for (int y = static_cast<int>(std::floor(top)); y < bottom; ++y) {
    float rowTop = std::max(static_cast<float>(y), top);
    float rowBottom = std::min(static_cast<float>(y + 1), bottom);
    float dy = rowBottom - rowTop;
    float xNext = x + dxdy * dy;
    float d = dy * dir;
    float* cells = &cells_[static_cast<std::size_t>(y - boxY_) * stride];

    float x0 = std::clamp(std::min(x, xNext), 0.f, maxX);
    float x1 = std::clamp(std::max(x, xNext), 0.f, maxX);
    float x0Floor = std::floor(x0);
    int x0i = static_cast<int>(x0Floor);
    float x1Ceil = std::ceil(x1);
    int x1i = static_cast<int>(x1Ceil);
    if (x1i <= x0i + 1) {
      // Within one cell: the part right of the edge's mean x belongs to this pixel.
      float mid = 0.5f * (x0 + x1) - x0Floor;
      cells[x0i] += d - d * mid;
      cells[x0i + 1] += d * mid;
    } else {
      // Across several cells: a triangle in the first, equal strips in between, the rest at the end.
      float s = 1.f / (x1 - x0);
      float x0f = x0 - x0Floor;
      float a0 = 0.5f * s * (1 - x0f) * (1 - x0f);
      float x1f = x1 - x1Ceil + 1;
      float am = 0.5f * s * x1f * x1f;
      cells[x0i] += d * a0;
      if (x1i == x0i + 2) {
        cells[x0i + 1] += d * (1 - a0 - am);
      } else {
        float a1 = s * (1.5f - x0f);
        cells[x0i + 1] += d * (a1 - a0);
        for (int xi = x0i + 2; xi < x1i - 1; ++xi) cells[xi] += d * s;
        float a2 = a1 + static_cast<float>(x1i - x0i - 3) * s;
        cells[x1i - 1] += d * (1 - a2 - am);
      }
      cells[x1i] += d * am;
    }
    x = xNext;
  }
}

}  // namespace mopo::vector
