#pragma once
// Every component type of the garage, in one list, so tools and scripts can see them up front.
#include <vector>

namespace mopo {

class TypeInfo;

const std::vector<const TypeInfo*>& garageComponentTypes();

}  // namespace mopo
