#pragma once
// Reads SVG path data ("d" attributes): M L H V Q T C S Z and their lowercase relative forms.
// Arcs (A) are not supported; circle and ellipse shapes cover them.
#include <optional>
#include <string>
#include <string_view>

#include "engine/render/vector/Path.h"

namespace mopo::vector {

// The path, or nothing with `error` describing the first problem and where it is.
std::optional<Path> parseSvgPath(std::string_view data, std::string& error);

}  // namespace mopo::vector
