#pragma once
// A short-lived reward label under "Canvas" (new record, flip, restart, new king): it rises and fades,
// grows, or stands still, and is gone after `maxtime` + 1 physics steps.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace mopo {

namespace ui {
class Text;
}

class coinlappu : public Component {
  MOPO_COMPONENT(coinlappu)
 public:
  float mytime = 0;     // physics steps lived
  float maxtime = 50;   // lifetime in physics steps
  float aarvo = 1;      // text opacity of a rising label
  int isnewrecord = 0;  // scene value: 0 rises and fades, 22 stands still, other values grow
  float kasvaja = 1;    // scale of a growing label
  int iskypara = 0;     // scene value: non-zero only expires

  void start() override;
  void fixedUpdate() override;

 private:
  Ref<ui::Text> text_;
};

}  // namespace mopo
