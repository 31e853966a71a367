#pragma once
// Reads art files (JSON, format in assets/art/README.md). Every function here throws PictureError,
// naming the file, picture and layer, for anything it cannot use; it never reads past a bad value.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/vector/Picture.h"
#include "engine/render/vector/PictureError.h"

namespace mopo::vector {

// Named colours shared by all art files; a colour value may name one instead of giving "#rrggbb".
using Palette = std::map<std::string, Color, std::less<>>;

// The file's "palette" section (empty when it has none).
Palette parsePalette(std::string_view json, const std::string& fileName);

// The file's pictures in file order, colours resolved against `palette`. "use" layers stay unlinked.
std::vector<Picture> parsePictures(std::string_view json, const std::string& fileName,
                                   const Palette& palette);

}  // namespace mopo::vector
