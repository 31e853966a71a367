#pragma once
// The throttle holder on the pedal "Accelerator": remembers whether the pedal is held and, when asked,
// puts full throttle straight into the bike's input. In the riding scene the pedal's press runs kaasua
// then checkme (after the pedal's own pohjassa), and its release kaasupois.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace mopo {

class kaasupolin : public Component {
  MOPO_COMPONENT(kaasupolin)
 public:
  Ref<GameObject> mopoa;  // the bike; set by the bike's start
  int kaasuon = 0;        // 1 while the pedal is held

  void kaasua();     // pedal pressed
  void kaasupois();  // pedal released
  // While held: the bike's input x becomes 1 directly, without the dust or turbo of SetVerticalInput.
  void checkme();
};

}  // namespace mopo
