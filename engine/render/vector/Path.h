#pragma once
// A vector outline: subpaths of lines and Bezier curves, in the coordinates of whoever built it.
// Curves stay exact until flatten(), which turns them into polylines fine enough for the output scale.
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/vector/Transform2D.h"

namespace mopo::vector {

// A flattened subpath. Filling closes every contour; stroking honours `closed`.
struct Contour {
  std::vector<Vec2> points;
  bool closed = false;
};

class Path {
 public:
  enum class Verb { Move, Line, Quad, Cubic, Close };

  // A lineTo/quadTo/cubicTo without a moveTo starts at the origin, like SVG's default.
  Path& moveTo(Vec2 p);
  Path& lineTo(Vec2 p);
  Path& quadTo(Vec2 control, Vec2 end);
  Path& cubicTo(Vec2 control1, Vec2 control2, Vec2 end);
  Path& close();
  // Appends every subpath of another path.
  Path& append(const Path& other);

  bool empty() const { return verbs_.empty(); }
  // Where the pen is: the end of the last segment, or the start of the subpath after close().
  Vec2 current() const { return current_; }
  const std::vector<Verb>& verbs() const { return verbs_; }
  const std::vector<Vec2>& points() const { return points_; }

  // Polylines of the path after `transform`, no point further than `tolerance` from the true curve.
  std::vector<Contour> flatten(const Transform2D& transform, float tolerance) const;

 private:
  void ensureStarted();

  std::vector<Verb> verbs_;
  std::vector<Vec2> points_;
  Vec2 current_;
  Vec2 subpathStart_;
  bool open_ = false;  // a moveTo has been given for the current subpath
};

}  // namespace mopo::vector
