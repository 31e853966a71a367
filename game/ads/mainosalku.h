#pragma once
// Starts the advertising service when its scene starts; nothing waits for it to be ready.
#include "engine/core/Component.h"

namespace mopo {

class mainosalku : public Component {
  MOPO_COMPONENT(mainosalku)
 public:
  void start() override;
};

}  // namespace mopo
