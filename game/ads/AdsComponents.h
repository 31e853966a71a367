#pragma once
// Every component type of the rewarded advert, in one list (see RideComponents.h).
#include <vector>

namespace mopo {

class TypeInfo;

const std::vector<const TypeInfo*>& adsComponentTypes();

}  // namespace mopo
