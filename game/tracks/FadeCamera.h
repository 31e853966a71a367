#pragma once
// A full-screen fade drawn over every camera frame through the "Hidden/FadeCameraShader" material.
// opacity 1 shows the scene unchanged, 0 covers it with color. Fades run on game time.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Material.h"

namespace mopo {

class FadeCamera : public Component {
  MOPO_COMPONENT(FadeCamera)
 public:
  FadeCamera();

  float opacity = 1.f;
  Color color{0.f, 0.f, 0.f, 1.f};
  Material material;
  float startTime = 0.f;     // game time the running fade began
  float startOpacity = 1.f;  // opacity when the running fade began
  int endOpacity = 1;        // 0 or 1
  float duration = 0.f;
  bool isFading = false;

  void FadeIn(float duration);
  void FadeOut(float duration);

  // The fade step: advances a running fade and writes the material's parameters. It runs every frame
  // as well as before the pass is drawn, so fades also end in runs that draw nothing (headless).
  void step();

  void update() override;

  bool wantsRenderPass() const override { return true; }
  void onRenderPass(RenderTarget& target) override;

 private:
  void begin(float duration, int end);
};

}  // namespace mopo
