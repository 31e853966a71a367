#pragma once
// A picture as read from an art file: a design box in units (origin at its centre, y down) and a
// stack of layers drawn first to last. See assets/art/README.md for the file format.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/vector/Paint.h"
#include "engine/render/vector/Path.h"
#include "engine/render/vector/Rasterizer.h"
#include "engine/render/vector/Stroker.h"
#include "engine/render/vector/Transform2D.h"

namespace mopo::vector {

struct StrokePaint {
  Paint paint;
  StrokeStyle style;
};

// A filled and/or stroked outline; the stroke is drawn over the fill.
struct ShapeLayer {
  Path path;
  std::optional<Paint> fill;
  std::optional<StrokePaint> stroke;
  FillRule rule = FillRule::NonZero;
};

struct Layer;

struct GroupLayer {
  std::vector<Layer> layers;
};

// Another picture drawn with its centre at this layer's origin, one unit to one unit.
struct UseLayer {
  std::string picture;
  int index = -1;  // position in the picture list once linked; -1 draws nothing
};

struct Layer {
  std::string label;  // how error messages name this layer
  Transform2D transform;
  float opacity = 1;
  std::variant<ShapeLayer, GroupLayer, UseLayer> content;
};

struct Picture {
  std::string name;
  std::string file;  // where it came from, for messages
  Vec2 size;         // the design box, in units
  std::vector<Layer> layers;
};

}  // namespace mopo::vector
