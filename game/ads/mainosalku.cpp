#include "game/ads/mainosalku.h"

#include "engine/ads/AdService.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace mopo {

const TypeInfo& mainosalku::staticType() {
  static const TypeInfo t = TypeBuilder<mainosalku>("mainosalku").build();
  return t;
}

void mainosalku::start() {
  auto* service = engine().services().get<ads::AdService>();
  if (!service) {
    log::warning("mainosalku: no advertising service");
    return;
  }
  // The result is not used: adverts load whether or not this has finished.
  service->initialize({});
}

}  // namespace mopo
