#pragma once
// The riding hints of a profile's first run: children 0, 1 and 2 of this object are shown for eight
// seconds of game time, once per profile (the stored "tutorialgame" is the guard).
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace mopo {

class tutorialgame : public Component {
  MOPO_COMPONENT(tutorialgame)
 public:
  void start() override;
  // Waits 8 s, then hides the hints.
  Routine starttaa();

 private:
  void showHints(bool shown);
};

}  // namespace mopo
