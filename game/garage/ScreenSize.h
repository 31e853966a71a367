#pragma once
// The screen's extent in world units as the main camera sees it, for layout code that places things
// at the screen's edges. Both values are twice the coordinate of the world point at the top-right
// corner of the view, so they are the true width and height only while the camera sits at the origin.
// They search the scene for its main camera: read them at start, not every frame.
#include "engine/core/Component.h"

namespace mopo {

class ScreenSize : public Component {
  MOPO_COMPONENT(ScreenSize)
 public:
  // 0 when the scene has no camera.
  static float GetScreenToWorldWidth(const Scene& scene);
  static float GetScreenToWorldHeight(const Scene& scene);
};

}  // namespace mopo
