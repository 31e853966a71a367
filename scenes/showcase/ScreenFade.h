#pragma once
// The camera's full-screen fade through the "Hidden/FadeCameraShader" material: `opacity` 1 shows the
// world as drawn, 0 the plain fade colour. fadeOutIn dips to the colour and back on game time.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Material.h"

namespace mopo {

class ScreenFade : public Component {
  MOPO_COMPONENT(ScreenFade)
 public:
  float opacity = 1.f;
  Color color{0.06f, 0.07f, 0.16f, 1.f};
  float dipSeconds = 1.2f;  // the whole dip, out and back in

  void fadeOutIn();
  bool isFading() const { return dipLeft_ > 0.f; }

  void update() override;
  bool wantsRenderPass() const override { return true; }
  void onRenderPass(RenderTarget& target) override;

 private:
  Material material_ = Material::find("Hidden/FadeCameraShader");
  float dipLeft_ = 0.f;
};

}  // namespace mopo
