#pragma once
// A gate arm that swings between -20 and 130 degrees at 10 degrees per second of game time, so it
// freezes with game time and always shows the same angle at the same moment of a run.
#include "engine/core/Component.h"

namespace mopo {

class porttipivot : public Component {
  MOPO_COMPONENT(porttipivot)
 public:
  // The arm's angle about its depth axis at a game time, degrees (-20 at 0 s, 130 at 15 s).
  static float angleAt(double gameTime);

  void fixedUpdate() override;
};

}  // namespace mopo
