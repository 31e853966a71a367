/*
 * Gathers the advert components' type descriptions once, on first call; later calls return the
 * same list.
 */
#include "game/ads/AdsComponents.h"

#include "engine/core/TypeInfo.h"
#include "game/ads/mainosalku.h"
#include "game/ads/mainosnayta.h"

namespace mopo {

const std::vector<const TypeInfo*>& adsComponentTypes() {
  static const std::vector<const TypeInfo*> types = {
      &mainosalku::staticType(),
      &mainosnayta::staticType(),
  };
  return types;
}

}  // namespace mopo
