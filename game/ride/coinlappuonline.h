#pragma once
// Marks an online reward label template; it adds no behaviour.
#include "engine/core/Component.h"

namespace mopo {

class coinlappuonline : public Component {
  MOPO_COMPONENT(coinlappuonline)
 public:
  void start() override {}
};

}  // namespace mopo
