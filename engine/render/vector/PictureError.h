#pragma once
// Thrown by the picture parser for any problem in an art file. The message names the file, the
// picture and the layer, e.g. "vehicles.json: picture 'moped', layer 3 'seat' (roundbox): missing 'size'".
#include <stdexcept>
#include <string>

namespace mopo::vector {

class PictureError : public std::runtime_error {
 public:
  explicit PictureError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace mopo::vector
