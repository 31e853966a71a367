#pragma once
// A frame-time read-out in red on the immediate-mode overlay: "16.7 ms (60 fps)", smoothed over frames.
// It draws through an Overlay on its own object, adding one when there is none.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace mopo {

namespace ui {
class Overlay;
}

class FPSDisplay : public Component {
  MOPO_COMPONENT(FPSDisplay)
 public:
  float deltaTime = 0;  // the smoothed frame time in seconds

  void start() override;
  void update() override;

  // The read-out for a smoothed frame time.
  static std::string text(float deltaTime);

 private:
  void drawOverlay();

  Ref<ui::Overlay> overlay_;
};

// A float with a fixed number of decimals the way the read-out's format shows it: first to 7
// significant digits, then halves away from zero ("16.25" with one decimal is "16.3").
std::string formatFixed(float value, int decimals);

}  // namespace mopo
