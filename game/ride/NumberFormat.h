#pragma once
// The "#" number format of the ride's labels: the nearest whole number with no decimals and no group
// separators, and empty text when that whole number is 0.
#include <string>

namespace mopo {

std::string formatWhole(float value);

}  // namespace mopo
