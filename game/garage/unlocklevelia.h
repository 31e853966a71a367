#pragma once
// A page button of the track page chooser "levelmenu". Every page is open: at start the button is
// switched on and, when it has one, the extra text on child 2 is switched off.
#include "engine/core/Component.h"

namespace mopo {

class unlocklevelia : public Component {
  MOPO_COMPONENT(unlocklevelia)
 public:
  int onkoalatekstia = 0;  // scene value: 1 when child 2 holds an extra text

  void start() override;
};

}  // namespace mopo
