#include "engine/render/vector/Stroker.h"

#include <algorithm>
#include <cmath>

namespace mopo::vector {
namespace {

float cross(Vec2 a, Vec2 b) {
  return a.x * b.y - a.y * b.x;
}
Vec2 normalized(Vec2 v) {
  float len = v.length();
  return len > 0 ? v / len : Vec2();
}
// The left-hand normal on screen (y down): the direction rotated a quarter turn anticlockwise.
Vec2 leftNormal(Vec2 dir) {
  return {dir.y, -dir.x};
}

// Points closer than this are merged: they only produce degenerate directions.
constexpr float kMergeDistance = 1e-4f;

std::vector<Vec2> withoutDuplicates(const Contour& contour) {
  std::vector<Vec2> pts;
  for (Vec2 p : contour.points)
    if (pts.empty() || (p - pts.back()).length() > kMergeDistance) pts.push_back(p);
  if (contour.closed && pts.size() > 1 && (pts.front() - pts.back()).length() <= kMergeDistance)
    pts.pop_back();
  return pts;
}

class OutlineBuilder {
 public:
  OutlineBuilder(const StrokeStyle& style, float tolerance)
      : style_(style), half_(0.5f * style.width), arcStep_(arcStepFor(half_, tolerance)) {}

  // Points on the arc of radius half-width around `center`, from direction `from` turning
  // through `sweep` radians, excluding the start and including the end.
  void arc(std::vector<Vec2>& out, Vec2 center, Vec2 from, float sweep) const {
    int n = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / arcStep_)));
    float start = std::atan2(from.y, from.x);
    for (int i = 1; i <= n; ++i) {
      float t = start + sweep * i / n;
      out.push_back(center + Vec2(std::cos(t), std::sin(t)) * half_);
    }
  }

  // Joins the offset line ending at `p` along normal n0 to the one starting along n1. The joint is
  // always on the left of the direction of travel; the right side is walked backwards.
  void join(std::vector<Vec2>& out, Vec2 p, Vec2 n0, Vec2 n1) const {
    Vec2 a = p + n0 * half_, b = p + n1 * half_;
    float turn = cross(n0, n1);
    out.push_back(a);
    if (std::fabs(turn) < 1e-6f && n0.dot(n1) > 0) return;  // straight on
    // With y down a positive cross product is a right turn, which opens the corner on the left.
    if (turn < 0) {
      // Going through the centre keeps the inner corner closed whatever the segment lengths.
      out.push_back(p);
      out.push_back(b);
      return;
    }
    switch (style_.join) {
      case LineJoin::Round:
        arc(out, p, n0, std::atan2(turn, n0.dot(n1)));
        return;
      case LineJoin::Miter: {
        Vec2 m = n0 + n1;
        float m2 = m.dot(m);
        if (m2 > 1e-8f && 2.f / std::sqrt(m2) <= style_.miterLimit) out.push_back(p + m * (2.f * half_ / m2));
        out.push_back(b);
        return;
      }
      case LineJoin::Bevel:
        out.push_back(b);
        return;
    }
  }

  // The cap at `p` from the side on normal `n` round the end to the opposite side; `dir` points out.
  void cap(std::vector<Vec2>& out, Vec2 p, Vec2 n, Vec2 dir) const {
    switch (style_.cap) {
      case LineCap::Butt:
        out.push_back(p - n * half_);
        return;
      case LineCap::Square:
        out.push_back(p + (n + dir) * half_);
        out.push_back(p + (dir - n) * half_);
        out.push_back(p - n * half_);
        return;
      case LineCap::Round: {
        // From +n through dir to -n: the sign of the sweep follows which way dir lies from n.
        float sweep = cross(n, dir) > 0 ? kPi : -kPi;
        arc(out, p, n, sweep);
        return;
      }
    }
  }

  void dot(std::vector<Contour>& result, Vec2 p) const {
    Contour c{{}, true};
    if (style_.cap == LineCap::Round) {
      arc(c.points, p, {1, 0}, 2 * kPi);
    } else if (style_.cap == LineCap::Square) {
      c.points = {p + Vec2(-half_, -half_), p + Vec2(half_, -half_), p + Vec2(half_, half_),
                  p + Vec2(-half_, half_)};
    }
    if (!c.points.empty()) result.push_back(std::move(c));
  }

  void open(std::vector<Contour>& result, const std::vector<Vec2>& pts) const {
    std::size_t n = pts.size();
    std::vector<Vec2> normals(n - 1);
    for (std::size_t i = 0; i + 1 < n; ++i) normals[i] = leftNormal(normalized(pts[i + 1] - pts[i]));

    Contour c{{}, true};
    auto& out = c.points;
    out.push_back(pts[0] + normals[0] * half_);
    for (std::size_t i = 1; i + 1 < n; ++i) join(out, pts[i], normals[i - 1], normals[i]);
    Vec2 endDir = normalized(pts[n - 1] - pts[n - 2]);
    out.push_back(pts[n - 1] + normals[n - 2] * half_);
    cap(out, pts[n - 1], normals[n - 2], endDir);
    for (std::size_t i = n - 2; i >= 1; --i) join(out, pts[i], -normals[i], -normals[i - 1]);
    Vec2 startDir = normalized(pts[0] - pts[1]);
    out.push_back(pts[0] - normals[0] * half_);
    cap(out, pts[0], -normals[0], startDir);
    result.push_back(std::move(c));
  }

  void closed(std::vector<Contour>& result, const std::vector<Vec2>& pts) const {
    std::size_t n = pts.size();
    std::vector<Vec2> normals(n);
    for (std::size_t i = 0; i < n; ++i) normals[i] = leftNormal(normalized(pts[(i + 1) % n] - pts[i]));
    Contour left{{}, true}, right{{}, true};
    for (std::size_t i = 0; i < n; ++i) join(left.points, pts[i], normals[(i + n - 1) % n], normals[i]);
    // The right side runs backwards so the band between the two outlines has one winding.
    for (std::size_t k = 0; k < n; ++k) {
      std::size_t i = n - 1 - k;
      join(right.points, pts[i], -normals[i], -normals[(i + n - 1) % n]);
    }
    result.push_back(std::move(left));
    result.push_back(std::move(right));
  }

 private:
  static float arcStepFor(float radius, float tolerance) {
    if (radius <= tolerance) return kPi / 2;
    return std::clamp(2.f * std::acos(1.f - tolerance / radius), 0.02f, kPi / 2);
  }

  StrokeStyle style_;
  float half_;
  float arcStep_;
};

}  // namespace

std::vector<Contour> strokeOutline(const std::vector<Contour>& contours, const StrokeStyle& style,
                                   float tolerance) {
  std::vector<Contour> result;
  if (!(style.width > 0)) return result;
  OutlineBuilder builder(style, std::max(tolerance, 1e-4f));
  for (const Contour& contour : contours) {
    std::vector<Vec2> pts = withoutDuplicates(contour);
    if (pts.empty()) continue;
    if (pts.size() == 1) {
      builder.dot(result, pts[0]);
    } else if (contour.closed && pts.size() > 2) {
      builder.closed(result, pts);
    } else {
      builder.open(result, pts);
    }
  }
  return result;
}

}  // namespace mopo::vector
