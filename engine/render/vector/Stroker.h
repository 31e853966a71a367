#pragma once
// Turns polylines into the closed outlines of their strokes, to be filled with the non-zero rule.
// Overlaps inside one outline (sharp inner corners, loops) are harmless under that rule.
#include <vector>

#include "engine/render/vector/Path.h"

namespace mopo::vector {

enum class LineJoin { Round, Miter, Bevel };
enum class LineCap { Round, Butt, Square };

struct StrokeStyle {
  float width = 1;
  LineJoin join = LineJoin::Round;
  LineCap cap = LineCap::Round;
  // A miter longer than this many half widths falls back to a bevel, as in SVG.
  float miterLimit = 4;
};

// The outlines to fill; `tolerance` bounds the error of round joins and caps, in the contours' units.
std::vector<Contour> strokeOutline(const std::vector<Contour>& contours, const StrokeStyle& style,
                                   float tolerance);

}  // namespace mopo::vector
