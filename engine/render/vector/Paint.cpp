/*
 * Parses hex colours and turns a paint into premultiplied pixel colours. The PaintSampler
 * constructor does the costly work once: it inverts the transform, works out the gradient geometry
 * and fills a colour table with opacity applied. at() then maps a pixel centre back to paint
 * coordinates, reduces it to a position t along the gradient and reads the table through lookup().
 * When isSolid() holds, solid() gives the same colour as at() for every pixel.
 */
#include "engine/render/vector/Paint.h"

#include <algorithm>
#include <cmath>

namespace mopo::vector {
namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

Premul lerp(Premul a, Premul b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Premul scaled(Premul p, float s) {
  return {p.r * s, p.g * s, p.b * s, p.a * s};
}

}  // namespace

std::optional<Color> parseHexColor(std::string_view text) {
  if (text.empty() || text[0] != '#') return std::nullopt;
  text.remove_prefix(1);
  std::vector<int> digits;
  for (char c : text) {
    int v = hexDigit(c);
    if (v < 0) return std::nullopt;
    digits.push_back(v);
  }
  auto byte = [&](std::size_t i) { return (digits[2 * i] * 16 + digits[2 * i + 1]) / 255.f; };
  switch (digits.size()) {
    case 3:
      // A single digit stands for itself doubled: f is 15 * 17 = 255, and 8 is 136, the same as
      // 88.
      return Color{digits[0] * 17 / 255.f, digits[1] * 17 / 255.f, digits[2] * 17 / 255.f, 1};
    case 6:
      return Color{byte(0), byte(1), byte(2), 1};
    case 8:
      return Color{byte(0), byte(1), byte(2), byte(3)};
    default:
      return std::nullopt;
  }
}

PaintSampler::PaintSampler(const Paint& paint, const Transform2D& toPixels, float opacity)
    : toPaint_(toPixels.inverse()) {
  opacity = std::clamp(opacity, 0.f, 1.f);
  if (const Color* c = std::get_if<Color>(&paint)) {
    solid_ = scaled(premultiply(*c), opacity);
  } else if (const LinearGradient* g = std::get_if<LinearGradient>(&paint)) {
    kind_ = Kind::Linear;
    Vec2 d = g->to - g->from;
    float len2 = d.dot(d);
    origin_ = g->from;
    // Dividing by the squared length makes the dot product run from 0 to 1: from (0,0) to (10,0)
    // the axis is (0.1,0), and x = 5 gives 0.5. With both ends equal the axis is zero, so t is 0
    // and the first table entry shows everywhere.
    axis_ = len2 > 0 ? d / len2 : Vec2();
    buildTable(g->stops, opacity);
  } else if (const RadialGradient* g = std::get_if<RadialGradient>(&paint)) {
    kind_ = Kind::Radial;
    center_ = g->center;
    radius_ = std::max(g->radius, 1e-6f);
    origin_ = g->focal.value_or(g->center);
    // A focal point on or outside the circle has no well-defined colour for some points.
    Vec2 off = origin_ - center_;
    // Staying within 0.98 of the radius keeps `a` in at() below zero, so the division there has a
    // nonzero divisor.
    float maxOff = 0.98f * radius_;
    if (off.length() > maxOff) origin_ = center_ + off * (maxOff / off.length());
    buildTable(g->stops, opacity);
  }
  // A gradient with a single colour everywhere is cheaper as a solid.
  if (kind_ != Kind::Solid) {
    bool uniform = std::all_of(table_.begin(), table_.end(), [&](const Premul& p) {
      return p.r == table_[0].r && p.g == table_[0].g && p.b == table_[0].b && p.a == table_[0].a;
    });
    if (uniform) {
      kind_ = Kind::Solid;
      solid_ = table_[0];
    }
  }
}

// Interpolates premultiplied colours so a stop fading to transparent does not darken on the way.
void PaintSampler::buildTable(const std::vector<GradientStop>& stops, float opacity) {
  if (stops.empty()) {
    table_.fill({});
    return;
  }
  for (int i = 0; i < kTableSize; ++i) {
    float t = static_cast<float>(i) / (kTableSize - 1);
    Premul value;
    if (t <= stops.front().offset) {
      value = premultiply(stops.front().color);
    } else if (t >= stops.back().offset) {
      value = premultiply(stops.back().color);
    } else {
      // Finds the first stop at or past t. Two stops sharing an offset give a hard edge: with 0,
      // 0.5, 0.5, 1, a t just above 0.5 passes both and blends from the third.
      std::size_t k = 1;
      while (k < stops.size() && stops[k].offset < t) ++k;
      const GradientStop& a = stops[k - 1];
      const GradientStop& b = stops[k];
      float span = b.offset - a.offset;
      float u = span > 0 ? (t - a.offset) / span : 1.f;
      value = lerp(premultiply(a.color), premultiply(b.color), u);
    }
    table_[i] = scaled(value, opacity);
  }
}

Premul PaintSampler::lookup(float t) const {
  if (!(t > 0)) return table_[0];  // also catches NaN from degenerate geometry
  // t = 0.5 gives f = 127.5, halfway between entries 127 and 128.
  float f = std::min(t, 1.f) * (kTableSize - 1);
  int i = static_cast<int>(f);
  if (i >= kTableSize - 1) return table_[kTableSize - 1];
  return lerp(table_[i], table_[i + 1], f - static_cast<float>(i));
}

Premul PaintSampler::at(int x, int y) const {
  if (kind_ == Kind::Solid) return solid_;
  Vec2 p = toPaint_.apply({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
  if (kind_ == Kind::Linear) return lookup((p - origin_).dot(axis_));
  // Find t with p on the circle centred at lerp(focal, centre, t) of radius t * r.
  Vec2 dp = p - origin_, e = center_ - origin_;
  float a = e.dot(e) - radius_ * radius_;  // negative: the focal point is inside
  float b = dp.dot(e);
  float c = dp.dot(dp);
  // Squaring the circle condition gives a*t*t - 2*b*t + c = 0. As a is negative and c is not, this
  // root is the one that is zero or more. With the focal point at the centre, radius 10 and
  // distance 5: a = -100, b = 0, c = 25, so t = -50 / -100 = 0.5.
  float t = (b - std::sqrt(std::max(b * b - a * c, 0.f))) / a;
  return lookup(t);
}

}  // namespace mopo::vector
