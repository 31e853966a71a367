#pragma once
// What a shape is filled with: a solid colour or a gradient. Gradient geometry is given in the same
// coordinates as the shape, so it moves, turns and scales with it. Past the end stops colours extend.
#include <array>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/vector/Transform2D.h"

namespace mopo::vector {

struct GradientStop {
  float offset = 0;  // 0..1 along the gradient; stops must be in increasing order
  Color color;
};

struct LinearGradient {
  Vec2 from, to;
  std::vector<GradientStop> stops;
};

// Colour runs from the focal point (t = 0) out to the circle (t = 1); the focal point defaults to
// the centre and is kept inside the circle.
struct RadialGradient {
  Vec2 center;
  float radius = 1;
  std::optional<Vec2> focal;
  std::vector<GradientStop> stops;
};

using Paint = std::variant<Color, LinearGradient, RadialGradient>;

// "#rgb", "#rrggbb" or "#rrggbbaa"; nothing for anything else.
std::optional<Color> parseHexColor(std::string_view text);

// Premultiplied RGBA, the form compositing works in.
struct Premul {
  float r = 0, g = 0, b = 0, a = 0;
};

inline Premul premultiply(Color c) {
  return {c.r * c.a, c.g * c.a, c.b * c.a, c.a};
}

// Evaluates a paint at pixel centres, with the opacity folded in. Gradients go through a table.
class PaintSampler {
 public:
  // `toPixels` maps the paint's coordinates to pixels.
  PaintSampler(const Paint& paint, const Transform2D& toPixels, float opacity);

  bool isSolid() const { return kind_ == Kind::Solid; }
  Premul solid() const { return solid_; }
  Premul at(int x, int y) const;

 private:
  enum class Kind { Solid, Linear, Radial };
  static constexpr int kTableSize = 256;
  void buildTable(const std::vector<GradientStop>& stops, float opacity);
  Premul lookup(float t) const;

  Kind kind_ = Kind::Solid;
  Premul solid_;
  Transform2D toPaint_;
  // Linear: t = dot(p - from, axis). Radial: focal point and the solved circle terms.
  Vec2 origin_, axis_;
  Vec2 center_;
  float radius_ = 1;
  std::array<Premul, kTableSize> table_{};
};

}  // namespace mopo::vector
