#pragma once
// The music on/off toggle on a button. It remembers the choice under "ismuted", tells the music player
// on "musat", and, when `onrata` is 1, names the state on the label of its child 0.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace mopo {

class ProfileStore;
class musat;
namespace ui {
class Text;
}

class mutesound : public Component {
  MOPO_COMPONENT(mutesound)
 public:
  int muteison = 0;  // 1 while the music is off
  int onrata = 0;    // scene value: 1 when child 0 carries a text label

  void start() override;
  void changevoice();

 private:
  void setLabel(const char* text);

  ProfileStore* profile_ = nullptr;
  Ref<musat> player_;
  Ref<ui::Text> label_;
};

}  // namespace mopo
