/*
 * Returns the folder fixed at build time by the macro MOPO_ASSET_DIR.
 */
#include "scenes/Assets.h"

namespace mopo {

std::filesystem::path assetFolder() { return MOPO_ASSET_DIR; }

}  // namespace mopo
