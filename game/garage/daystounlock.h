#pragma once
// The label part of a bike button. Every bike is open, so at start the button is switched on and the
// hint on its child 1 is cleared.
#include "engine/core/Component.h"

namespace mopo {

class daystounlock : public Component {
  MOPO_COMPONENT(daystounlock)
 public:
  void start() override;
};

}  // namespace mopo
