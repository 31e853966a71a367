#pragma once
// A slow spinner: every physics step its object turns `vauhti` degrees about its own depth axis
// (`suunta` not 0) or about its own vertical axis (`suunta` 0, a coin-like turn seen edge on).
#include "engine/core/Component.h"

namespace mopo {

class pyorita : public Component {
  MOPO_COMPONENT(pyorita)
 public:
  float vauhti = 0.1f;  // degrees per physics step
  int suunta = 0;       // 0: about the vertical axis; any other value: about the depth axis

  void fixedUpdate() override;
};

}  // namespace mopo
