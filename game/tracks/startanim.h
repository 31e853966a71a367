#pragma once
// The start sign on the screen: a screen image that flips through its pictures 1 to 5 and 0, a new
// one every `vaihtonumero` + 1 physics steps, holding picture 5 for a further 251 steps.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace mopo {

namespace ui {
class Image;
}

class startanim : public Component {
  MOPO_COMPONENT(startanim)
 public:
  std::vector<std::string> kuvat;  // scene value: the pictures, by name
  float mytimer = 0;               // steps counted
  int numeromenossa = 0;           // index of the picture shown
  int vaihtonumero = 200;          // steps per picture

  void start() override;
  void fixedUpdate() override;

 private:
  Ref<ui::Image> image_;
};

}  // namespace mopo
