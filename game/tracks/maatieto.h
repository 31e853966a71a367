#pragma once
// Sits on every track template: the scenery set (0..3) that goes with the track. No behaviour.
#include "engine/core/Component.h"

namespace mopo {

class maatieto : public Component {
  MOPO_COMPONENT(maatieto)
 public:
  int maatype = 0;  // scenery set 0..3
};

}  // namespace mopo
