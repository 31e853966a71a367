/*
 * Draws the rounded box in one context call if that succeeds, as a plain rectangle when the radius
 * is under 1, and otherwise as a middle band plus mirrored strips placed with offset().
 */
#include "engine/ui/Look.h"

#include <algorithm>
#include <cmath>

namespace mopo::ui::look {

Affine offset(const Affine& transform, Vec2 by) {
  Affine shifted = transform;
  shifted.t = transform.apply({by.x, by.y, 0});
  return shifted;
}

void fillRoundedRect(DrawContext& context, const Affine& transform, Vec2 size, float radius, Color color) {
  if (size.x <= 0 || size.y <= 0 || color.a <= 0) return;
  float r = std::min({radius, size.x * 0.5f, size.y * 0.5f});
  if (r >= 1.f && context.fillRoundedRect(transform, size, r, color)) return;
  if (r < 1.f) {
    context.fillRect(transform, size, color);
    return;
  }
  float band = size.y - 2 * r;
  if (band > 0) context.fillRect(transform, {size.x, band}, color);
  // Each corner row is a strip as wide as the arc at its middle height.
  const int rows = std::clamp(static_cast<int>(r / 3.f), 2, 6);
  // With r = 18 there are 6 rows of height 3: the innermost (ym = 1.5) is inset by about 0.06, the
  // outermost (ym = 16.5) by about 10.8.
  const float rowHeight = r / static_cast<float>(rows);
  for (int i = 0; i < rows; ++i) {
    float ym = (static_cast<float>(i) + 0.5f) * rowHeight;
    float inset = r - std::sqrt(std::max(r * r - ym * ym, 0.f));
    Vec2 strip{size.x - 2 * inset, rowHeight};
    float y = band * 0.5f + ym;
    context.fillRect(offset(transform, {0, y}), strip, color);
    context.fillRect(offset(transform, {0, -y}), strip, color);
  }
}

}  // namespace mopo::ui::look
