#pragma once
// Where the game's data lives: the assets/ folder of the source tree the game was built from.
#include <filesystem>

namespace mopo {

std::filesystem::path assetFolder();
inline std::filesystem::path artFolder() { return assetFolder() / "art"; }

}  // namespace mopo
