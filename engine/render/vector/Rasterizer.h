#pragma once
// Anti-aliased scan conversion by exact area coverage. Every edge adds its signed area to the cells
// it crosses; a running sum along each row then gives the winding-weighted coverage of each pixel,
// as font rasterisers do. Edges need no sorting and coverage is exact wherever one edge crosses a pixel.
#include <span>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/PageAllocator.h"
#include "engine/render/vector/Path.h"

namespace mopo::vector {

enum class FillRule { NonZero, EvenOdd };

class Rasterizer {
 public:
  // Starts a new shape clipped to a width x height pixel area; pixel (x, y) spans [x, x+1) x [y, y+1).
  void reset(int width, int height);
  // Adds a closed polygon in pixel coordinates; the last point joins back to the first.
  void addPolygon(std::span<const Vec2> points);
  void addContours(const std::vector<Contour>& contours);

  // Calls row(y, x0, coverage) for each row the shape touches, with coverage[i] in 0..1 for pixel
  // x0 + i. Leaves the rasteriser empty, ready for the next shape.
  template <class RowFn>
  void sweep(FillRule rule, RowFn&& row);

 private:
  struct Edge {
    Vec2 from, to;
  };
  void addClippedEdge(Vec2 a, Vec2 b);
  void accumulate(const Edge& edge);
  void prepareCells();

  int width_ = 0, height_ = 0;
  std::vector<Edge> edges_;
  float minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0;
  // The cells of the bounding box: rows of (box width + 2), the extra columns catch right-edge spill.
  int boxX_ = 0, boxY_ = 0, boxW_ = 0, boxH_ = 0;
  // A big shape's cells are a band of the picture's size: pages of their own, handed back with it.
  std::vector<float, PageAllocator<float>> cells_;
  std::vector<float> coverage_;
};

// Coverage of one pixel from its accumulated signed area, under the given rule.
inline float coverageFor(float accumulated, FillRule rule) {
  float v = accumulated < 0 ? -accumulated : accumulated;
  if (rule == FillRule::NonZero) return v < 1 ? v : 1;
  v -= 2.f * static_cast<float>(static_cast<int>(v * 0.5f));
  return v > 1 ? 2 - v : v;
}

template <class RowFn>
void Rasterizer::sweep(FillRule rule, RowFn&& row) {
  prepareCells();
  const int stride = boxW_ + 2;
  coverage_.resize(static_cast<std::size_t>(boxW_));
  for (int y = 0; y < boxH_; ++y) {
    float* cells = &cells_[static_cast<std::size_t>(y) * stride];
    float acc = 0;
    for (int x = 0; x < boxW_; ++x) {
      acc += cells[x];
      coverage_[x] = coverageFor(acc, rule);
    }
    row(boxY_ + y, boxX_, std::span<const float>(coverage_));
  }
  edges_.clear();
}

}  // namespace mopo::vector
