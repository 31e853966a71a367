/*
 * Records an outline as a list of verbs with a separate list of points, and turns it into
 * polylines on demand. Move and Line take one point, Quad two, Cubic three and Close none, so
 * append() and flatten() walk both lists in step and must agree with the builders on those counts.
 * Segment calls go through ensureStarted(), which puts a Move before the first segment of a
 * subpath; flatten() relies on that to have a contour to add to.
 */
#include "engine/render/vector/Path.h"

#include <algorithm>
#include <cmath>

namespace mopo::vector {
namespace {

// Wang's formula: segments needed so a uniformly split Bezier stays within tolerance.
int segmentsFor(float secondDifference, float degreeFactor, float tolerance) {
  // A second difference of 40 at factor 0.25 and tolerance 0.1 gives sqrt(100) = 10 segments.
  // Evenly spaced points on a line give 0, raised to 1 below.
  float n = std::ceil(std::sqrt(degreeFactor * secondDifference / tolerance));
  // Converting NaN or infinity to int is undefined, so such geometry becomes one segment.
  if (!std::isfinite(n)) return 1;
  return std::clamp(static_cast<int>(n), 1, 512);
}

void flattenQuad(Vec2 p0, Vec2 p1, Vec2 p2, float tolerance, std::vector<Vec2>& out) {
  int n = segmentsFor((p0 - p1 * 2 + p2).length(), 0.25f, tolerance);
  // Starts at 1 because p0 is already in `out`; the last step has t = 1 and lands on p2.
  for (int i = 1; i <= n; ++i) {
    float t = static_cast<float>(i) / n, u = 1 - t;
    out.push_back(p0 * (u * u) + p1 * (2 * u * t) + p2 * (t * t));
  }
}

void flattenCubic(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, float tolerance, std::vector<Vec2>& out) {
  float dd = std::max((p0 - p1 * 2 + p2).length(), (p1 - p2 * 2 + p3).length());
  int n = segmentsFor(dd, 0.75f, tolerance);
  for (int i = 1; i <= n; ++i) {
    float t = static_cast<float>(i) / n, u = 1 - t;
    out.push_back(p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t));
  }
}

}  // namespace

void Path::ensureStarted() {
  // After close() this begins a new subpath where the old one started: (0,0), (10,0), close, then
  // a line to (5,5) runs from (0,0).
  if (!open_) moveTo(current_);
}

Path& Path::moveTo(Vec2 p) {
  // Two moves in a row: the first one drew nothing, so it is replaced.
  if (!verbs_.empty() && verbs_.back() == Verb::Move) {
    points_.back() = p;
  } else {
    verbs_.push_back(Verb::Move);
    points_.push_back(p);
  }
  current_ = subpathStart_ = p;
  open_ = true;
  return *this;
}

Path& Path::lineTo(Vec2 p) {
  ensureStarted();
  verbs_.push_back(Verb::Line);
  points_.push_back(p);
  current_ = p;
  return *this;
}

Path& Path::quadTo(Vec2 control, Vec2 end) {
  ensureStarted();
  verbs_.push_back(Verb::Quad);
  points_.push_back(control);
  points_.push_back(end);
  current_ = end;
  return *this;
}

Path& Path::cubicTo(Vec2 control1, Vec2 control2, Vec2 end) {
  ensureStarted();
  verbs_.push_back(Verb::Cubic);
  points_.push_back(control1);
  points_.push_back(control2);
  points_.push_back(end);
  current_ = end;
  return *this;
}

Path& Path::close() {
  if (open_) {
    verbs_.push_back(Verb::Close);
    current_ = subpathStart_;
    open_ = false;
  }
  return *this;
}

Path& Path::append(const Path& other) {
  std::size_t pi = 0;
  // Replaying through the builder calls keeps current_ and open_ right, and lets the other path's
  // first Move replace a trailing one here.
  for (Verb v : other.verbs_) {
    switch (v) {
      case Verb::Move:
        moveTo(other.points_[pi++]);
        break;
      case Verb::Line:
        lineTo(other.points_[pi++]);
        break;
      case Verb::Quad:
        quadTo(other.points_[pi], other.points_[pi + 1]);
        pi += 2;
        break;
      case Verb::Cubic:
        cubicTo(other.points_[pi], other.points_[pi + 1], other.points_[pi + 2]);
        pi += 3;
        break;
      case Verb::Close:
        close();
        break;
    }
  }
  return *this;
}

std::vector<Contour> Path::flatten(const Transform2D& transform, float tolerance) const {
  std::vector<Contour> contours;
  // segmentsFor() divides by this, so it must not be zero.
  tolerance = std::max(tolerance, 1e-4f);
  auto finish = [&](bool closed) {
    if (!contours.empty() && !contours.back().points.empty()) contours.back().closed = closed;
  };
  std::size_t pi = 0;
  for (Verb v : verbs_) {
    switch (v) {
      case Verb::Move:
        contours.push_back({{transform.apply(points_[pi++])}, false});
        break;
      case Verb::Line:
        contours.back().points.push_back(transform.apply(points_[pi++]));
        break;
      case Verb::Quad: {
        // Copied, since the vector it comes from grows during the split. The other points are
        // transformed before splitting, so the tolerance counts in output units.
        Vec2 p0 = contours.back().points.back();
        flattenQuad(p0, transform.apply(points_[pi]), transform.apply(points_[pi + 1]), tolerance,
                    contours.back().points);
        pi += 2;
        break;
      }
      case Verb::Cubic: {
        Vec2 p0 = contours.back().points.back();
        flattenCubic(p0, transform.apply(points_[pi]), transform.apply(points_[pi + 1]),
                     transform.apply(points_[pi + 2]), tolerance, contours.back().points);
        pi += 3;
        break;
      }
      case Verb::Close:
        finish(true);
        break;
    }
  }
  return contours;
}

}  // namespace mopo::vector
