#pragma once
// The game's own house advert: what it says and the modes it sells.
#include "engine/ads/HouseAds.h"

namespace mopo {

ads::HouseAdCreative houseAdCopy();

}  // namespace mopo
