#pragma once
// The lobby's component types, listed once.
#include <vector>

#include "engine/core/TypeInfo.h"

namespace mopo {

const std::vector<const TypeInfo*>& lobbyComponentTypes();

}  // namespace mopo
