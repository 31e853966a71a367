#pragma once
// Every component type of the ride, in one list: the bike, its pedals, wheels, pickups, labels, sounds
// and the crash sensor. Each type's table (operations and fields by name) is built on first use; going
// through this list builds them all, so tools and scripts can see every ride type up front.
#include <vector>

namespace mopo {

class TypeInfo;

const std::vector<const TypeInfo*>& rideComponentTypes();

}  // namespace mopo
