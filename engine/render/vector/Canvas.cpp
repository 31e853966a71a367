/*
 * Draws paths into float pixel buffers and converts the result to bytes. Fills and strokes both
 * end in fillContours(), where the rasterizer gives coverage for spans of a row, the sampler gives
 * a colour, and the two are blended into the back layer. layers_ always holds at least the base:
 * beginLayer() pushes, endLayer() merges the back layer into the one below, and toImage() and
 * copyInto() read only the base.
 */
#include "engine/render/vector/Canvas.h"

#include <algorithm>
#include <cmath>

namespace mopo::vector {
namespace {

std::uint8_t toByte(float v) {
  return static_cast<std::uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f);
}

}  // namespace

Canvas::Canvas(int width, int height) : width_(std::max(width, 0)), height_(std::max(height, 0)) {
  layers_.emplace_back(static_cast<std::size_t>(width_) * height_ * 4);  // zero, untouched
}

void Canvas::clear(Color color) {
  Premul p = premultiply(color);
  Rows& px = target();
  for (std::size_t i = 0; i < px.size(); i += 4) {
    px[i] = p.r;
    px[i + 1] = p.g;
    px[i + 2] = p.b;
    px[i + 3] = p.a;
  }
}

void Canvas::fill(const Path& path, const Paint& paint, const Transform2D& toPixels, FillRule rule,
                  float opacity) {
  fillContours(path.flatten(toPixels, kTolerance), paint, toPixels, rule, opacity);
}

void Canvas::stroke(const Path& path, const StrokeStyle& style, const Paint& paint,
                    const Transform2D& toPixels, float opacity) {
  float scale = toPixels.maxScale();
  // Written as a negation so that NaN is turned away along with zero, which would break the
  // division below.
  if (!(scale > 0)) return;
  // Flattening happens in path units, so the tolerance shrinks as the scale grows: at scale 4 it
  // is 0.025 units, which is 0.1 pixel once mapped.
  float tolerance = kTolerance / scale;
  std::vector<Contour> outline = strokeOutline(path.flatten({}, tolerance), style, tolerance);
  for (Contour& c : outline)
    for (Vec2& p : c.points) p = toPixels.apply(p);
  fillContours(outline, paint, toPixels, FillRule::NonZero, opacity);
}

void Canvas::fillContours(const std::vector<Contour>& contours, const Paint& paint,
                          const Transform2D& paintToPixels, FillRule rule, float opacity) {
  if (!(opacity > 0)) return;
  rasterizer_.reset(width_, height_);
  rasterizer_.addContours(contours);
  PaintSampler sampler(paint, paintToPixels, opacity);
  Rows& px = target();
  rasterizer_.sweep(rule, [&](int y, int x0, std::span<const float> coverage) {
    float* row = &px[(static_cast<std::size_t>(y) * width_ + x0) * 4];
    const bool solid = sampler.isSolid();
    const Premul flat = sampler.solid();
    for (std::size_t i = 0; i < coverage.size(); ++i) {
      float cov = coverage[i];
      if (cov <= 0) continue;
      Premul s = solid ? flat : sampler.at(x0 + static_cast<int>(i), y);
      float* d = row + i * 4;
      if (cov >= 1 && s.a >= 1) {
        // Opaque inside: nothing shows through, so skip reading what was there.
        d[0] = s.r;
        d[1] = s.g;
        d[2] = s.b;
        d[3] = 1;
        continue;
      }
      // Coverage acts as extra alpha: s.a of 0.8 at coverage 0.5 covers 0.4 and keeps 0.6 of what
      // was there. s is premultiplied, so its colour is scaled by coverage alone.
      float keep = 1 - s.a * cov;
      d[0] = s.r * cov + d[0] * keep;
      d[1] = s.g * cov + d[1] * keep;
      d[2] = s.b * cov + d[2] * keep;
      d[3] = s.a * cov + d[3] * keep;
    }
  });
}

void Canvas::beginLayer() {
  layers_.emplace_back(layers_.front().size());
}

void Canvas::endLayer(float opacity) {
  // The base layer stays even if endLayer() is called without a matching beginLayer().
  if (layers_.size() < 2) return;
  Rows top = std::move(layers_.back());
  layers_.pop_back();
  opacity = std::clamp(opacity, 0.f, 1.f);
  // Fetched after the pop, so it is the layer below.
  Rows& dst = target();
  for (std::size_t i = 0; i < top.size(); i += 4) {
    float a = top[i + 3] * opacity;
    if (a <= 0) continue;
    float keep = 1 - a;
    for (int k = 0; k < 4; ++k) dst[i + k] = top[i + k] * opacity + dst[i + k] * keep;
  }
}

Image Canvas::toImage() const {
  Image image(width_, height_);
  copyInto(image, 0);
  return image;
}

void Canvas::copyInto(Image& into, int firstRow) const {
  // An image of another width, or a row range that does not fit, is left untouched.
  if (into.width() != width_ || firstRow < 0 || firstRow + height_ > into.height()) return;
  const Rows& px = layers_.front();
  std::uint8_t* out = into.data() + static_cast<std::size_t>(firstRow) * static_cast<std::size_t>(into.pitch());
  for (std::size_t i = 0; i < px.size(); i += 4) {
    float a = px[i + 3];
    if (a < 0.5f / 255.f) continue;  // the image starts transparent
    // Undoes the premultiplication: stored red 0.25 at alpha 0.5 becomes 0.5, which rounds to byte
    // 128.
    float inv = 1.f / a;
    out[i] = toByte(px[i] * inv);
    out[i + 1] = toByte(px[i + 1] * inv);
    out[i + 2] = toByte(px[i + 2] * inv);
    out[i + 3] = toByte(a);
  }
}

}  // namespace mopo::vector
