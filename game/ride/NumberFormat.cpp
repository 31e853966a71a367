#include "game/ride/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace mopo {

std::string formatWhole(float value) {
  // Halves round away from zero, as a label reader expects; -0.4 rounds to 0 and shows nothing.
  double whole = std::round(static_cast<double>(value));
  if (!std::isfinite(whole) || whole == 0.0) return {};
  // Whole numbers in range print as integers, which is what "%.0f" gives for them, at a fraction of
  // the cost: the labels are rebuilt many times a second during a wheelie.
  if (std::fabs(whole) < 9.0e15) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<long long>(whole)).ptr;
    return std::string(digits, end);
  }
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.0f", whole);
  return buffer;
}

}  // namespace mopo
