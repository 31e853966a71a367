/*
 * Registers the type by name, with no fields or operations.
 */
#include "game/ride/coinlappuonline.h"

namespace mopo {

const TypeInfo& coinlappuonline::staticType() {
  static const TypeInfo t = TypeBuilder<coinlappuonline>("coinlappuonline").build();
  return t;
}

}  // namespace mopo
