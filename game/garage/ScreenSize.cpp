/*
 * Works out the main camera's view extent by doubling the world position of the view's top-right
 * corner, and offers it as static calls and as read-only values by name.
 */
#include "game/garage/ScreenSize.h"

#include "engine/render/Camera.h"
#include "engine/render/FrameContents.h"

namespace mopo {

namespace {

// The world point at viewport (1, 1), the top-right corner of the main camera's view.
Vec2 topRight(const Scene& scene) {
  const Camera* camera = findMainCamera(scene);
  return camera ? camera->viewportToWorld({1.f, 1.f}) : Vec2{};
}

}  // namespace

const TypeInfo& ScreenSize::staticType() {
  static const TypeInfo t =
      TypeBuilder<ScreenSize>("ScreenSize")
          .readonly("GetScreenToWorldWidth", [](const ScreenSize& s) { return Value{GetScreenToWorldWidth(s.scene())}; })
          .readonly("GetScreenToWorldHeight", [](const ScreenSize& s) { return Value{GetScreenToWorldHeight(s.scene())}; })
          .build();
  return t;
}

// A corner at x = 9 gives 18; the same view moved 2 to the right gives 22.
float ScreenSize::GetScreenToWorldWidth(const Scene& scene) { return topRight(scene).x * 2.f; }

float ScreenSize::GetScreenToWorldHeight(const Scene& scene) { return topRight(scene).y * 2.f; }

}  // namespace mopo
