/*
 * Registers maatype as a field; trackmanager reads it from each level's track.
 */
#include "game/tracks/maatieto.h"

namespace mopo {

const TypeInfo& maatieto::staticType() {
  static const TypeInfo t = TypeBuilder<maatieto>("maatieto").field("maatype", &maatieto::maatype).build();
  return t;
}

}  // namespace mopo
