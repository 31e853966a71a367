#pragma once
// The first-start jump of the garage: a brand-new player is put straight onto the first track with the
// first bike. The overlay that covers the garage meanwhile is the first child of this object.
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace mopo {

class tutorial : public Component {
  MOPO_COMPONENT(tutorial)
 public:
  int tutotehty = 0;  // the stored flag read at start

  void start() override;
  // Waits 1 s, then loads the riding scene.
  Routine starttaa();
};

}  // namespace mopo
