/*
 * Fades the camera picture to or from a colour by moving opacity in a straight line over game time
 * and handing it to the material. FadeIn() and FadeOut() only record the start and the goal
 * through begin(); step() does the moving, called from both update() and the render pass. Because
 * step() works opacity out from the clock instead of adding to it, running it twice in a frame
 * does not speed the fade up.
 */
#include "game/tracks/FadeCamera.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/render/RenderTarget.h"

namespace mopo {
namespace {

const Name kOpacity("_opacity");
const Name kColor("_color");

}  // namespace

const TypeInfo& FadeCamera::staticType() {
  static const TypeInfo info = TypeBuilder<FadeCamera>("FadeCamera")
                                   .field("opacity", &FadeCamera::opacity)
                                   .field("color", &FadeCamera::color)
                                   .readonly("material", [](const FadeCamera& f) { return Value{f.material.shaderName()}; })
                                   .field("startTime", &FadeCamera::startTime)
                                   .field("startOpacity", &FadeCamera::startOpacity)
                                   .field("endOpacity", &FadeCamera::endOpacity)
                                   .field("duration", &FadeCamera::duration)
                                   .field("isFading", &FadeCamera::isFading)
                                   .op("FadeIn", &FadeCamera::FadeIn)
                                   .op("FadeOut", &FadeCamera::FadeOut)
                                   .build();
  return info;
}

FadeCamera::FadeCamera() : material(Material::find("Hidden/FadeCameraShader")) {}

void FadeCamera::FadeIn(float seconds) { begin(seconds, 1); }

void FadeCamera::FadeOut(float seconds) { begin(seconds, 0); }

void FadeCamera::begin(float seconds, int end) {
  duration = seconds;
  startTime = static_cast<float>(time().time);
  isFading = true;
  // Starting from the present opacity lets a new fade replace a running one without a jump:
  // FadeOut() called at 0.4 goes from 0.4 to 0 over its full duration.
  startOpacity = opacity;
  endOpacity = end;
}

void FadeCamera::step() {
  if (isFading && duration > 0.f) {
    float t = std::clamp((static_cast<float>(time().time) - startTime) / duration, 0.f, 1.f);
    // One second into a 2 s fade from 0.5 to 1, t is 0.5 and opacity becomes 0.75.
    opacity = startOpacity + (static_cast<float>(endOpacity) - startOpacity) * t;
    isFading = opacity != static_cast<float>(endOpacity);
  }
  // Written at 1 too: a fade-in whose last frame jumps to 1 must not leave the previous tint behind.
  material.setColor(kColor, color);
  material.setFloat(kOpacity, opacity);
}

void FadeCamera::update() { step(); }

void FadeCamera::onRenderPass(RenderTarget& target) {
  step();
  target.blit(material);
}

}  // namespace mopo
