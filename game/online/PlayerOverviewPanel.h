#pragma once
// The race scene's score board: a second after the scene starts and then every 2 s, its label
// `playerlistss` lists every player of the room with their score out of 1000.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace mopo {

namespace ui {
class Text;
}

class PlayerOverviewPanel : public Component {
  MOPO_COMPONENT(PlayerOverviewPanel)
 public:
  Ref<ui::Text> playerlistss;  // scene value: the board's text

  void start() override;
  void refresh();
};

}  // namespace mopo
