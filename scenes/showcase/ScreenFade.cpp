/*
 * Runs a timed dip of the picture: fadeOutIn() loads a countdown, update() turns the time left
 * into an opacity, and onRenderPass() hands opacity and colour to the material for the blit.
 */
#include "scenes/showcase/ScreenFade.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/render/RenderTarget.h"

namespace mopo {
namespace {

const Name kOpacity("_opacity");
const Name kColor("_color");

}  // namespace

const TypeInfo& ScreenFade::staticType() {
  static const TypeInfo info = TypeBuilder<ScreenFade>("ScreenFade")
                                   .field("opacity", &ScreenFade::opacity)
                                   .field("color", &ScreenFade::color)
                                   .field("dipSeconds", &ScreenFade::dipSeconds)
                                   .readonly("fading", [](const ScreenFade& f) { return Value{f.isFading()}; })
                                   .op("fadeOutIn", &ScreenFade::fadeOutIn)
                                   .build();
  return info;
}

void ScreenFade::fadeOutIn() { dipLeft_ = dipSeconds; }

void ScreenFade::update() {
  // Outside a dip the opacity is left alone, so a value set from elsewhere stays.
  if (dipLeft_ <= 0.f) return;
  dipLeft_ = std::max(0.f, dipLeft_ - time().deltaTime);
  // A cosine dip: 1 at both ends, 0 halfway, gentle at the turns.
  float u = dipSeconds > 0.f ? 1.f - dipLeft_ / dipSeconds : 1.f;
  // With dipSeconds 1.2 and 0.9 s left, u is 0.25 and opacity 0.5; at 0.6 s left it reaches 0.
  opacity = 0.5f + 0.5f * std::cos(u * 2.f * 3.14159265f);
}

void ScreenFade::onRenderPass(RenderTarget& target) {
  material_.setFloat(kOpacity, opacity);
  material_.setColor(kColor, color);
  target.blit(material_);
}

}  // namespace mopo
