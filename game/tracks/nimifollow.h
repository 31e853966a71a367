#pragma once
// Keeps a label upright 3 units above its parent while the parent tilts.
#include "engine/core/Component.h"

namespace mopo {

class nimifollow : public Component {
  MOPO_COMPONENT(nimifollow)
 public:
  void update() override;
};

}  // namespace mopo
