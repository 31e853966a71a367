#include "game/ride/NumberFormat.h"

#include <cmath>
#include <cstdio>

namespace mopo {

std::string formatWhole(float value) {
  // Halves round away from zero, as a label reader expects; -0.4 rounds to 0 and shows nothing.
  double whole = std::round(static_cast<double>(value));
  if (!std::isfinite(whole) || whole == 0.0) return {};
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.0f", whole);
  return buffer;
}

}  // namespace mopo
