#pragma once
// A drawing surface for vector shapes: fills and strokes paths with anti-aliased edges, composited
// source-over. Works in premultiplied floats and hands out a straight-alpha RGBA8 Image at the end.
#include <vector>

#include "engine/render/Image.h"
#include "engine/render/PageAllocator.h"
#include "engine/render/vector/Paint.h"
#include "engine/render/vector/Path.h"
#include "engine/render/vector/Rasterizer.h"
#include "engine/render/vector/Stroker.h"
#include "engine/render/vector/Transform2D.h"

namespace mopo::vector {

class Canvas {
 public:
  // How far, in pixels, a flattened curve may stray from the true one.
  static constexpr float kTolerance = 0.1f;

  // A transparent canvas.
  Canvas(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }

  void clear(Color color);
  // `toPixels` maps the path's (and the paint's) coordinates to pixels.
  void fill(const Path& path, const Paint& paint, const Transform2D& toPixels = {},
            FillRule rule = FillRule::NonZero, float opacity = 1);
  // The stroke is built in the path's own coordinates, so a scaled path gets a scaled stroke.
  void stroke(const Path& path, const StrokeStyle& style, const Paint& paint,
              const Transform2D& toPixels = {}, float opacity = 1);

  // Draws into a fresh transparent layer until endLayer, which blends it down with `opacity`.
  // Gives overlapping shapes one shared opacity instead of showing through each other.
  void beginLayer();
  void endLayer(float opacity);

  // The composited result; open layers are left out.
  Image toImage() const;
  // The same written into rows firstRow.. of `into`, an image as wide as this canvas.
  void copyInto(Image& into, int firstRow) const;

 private:
  void fillContours(const std::vector<Contour>& contours, const Paint& paint,
                    const Transform2D& paintToPixels, FillRule rule, float opacity);
  // Picture-sized, so in whole pages given back when the picture is done.
  using Rows = std::vector<float, PageAllocator<float>>;
  Rows& target() { return layers_.back(); }

  int width_, height_;
  std::vector<Rows> layers_;  // premultiplied RGBA rows; the back one is drawn into
  Rasterizer rasterizer_;
};

}  // namespace mopo::vector
