/*
 * Turns a camera's position and size into a view of the world for a given screen. The eye and the
 * half height are worked out afresh from the current screen on each call, so a resize or rotation
 * needs no update here. Viewport conversions use the same two values as the pixel mapping.
 */
#include "engine/render/Camera.h"

#include "engine/core/GameObject.h"

namespace mopo {

WorldMapping WorldMapping::of(Vec2 eye, float orthographicSize, Screen screen) {
  WorldMapping m;
  m.eye = eye;
  // Keeps the division below from meeting zero or a negative size. At size 5, a 720 pixel high
  // screen gives 72 pixels per unit.
  float half = orthographicSize > 1e-6f ? orthographicSize : 1e-6f;
  m.pixelsPerUnit = static_cast<float>(screen.height) * 0.5f / half;
  m.centre = {static_cast<float>(screen.width) * 0.5f, static_cast<float>(screen.height) * 0.5f};
  return m;
}

const TypeInfo& Camera::staticType() {
  static const TypeInfo info = TypeBuilder<Camera>("Camera")
                                   .field("orthographicSize", &Camera::orthographicSize)
                                   .field("backgroundColor", &Camera::backgroundColor)
                                   .field("minAspect", &Camera::minAspect)
                                   .field("tallMinAspect", &Camera::tallMinAspect)
                                   .field("tallShift", &Camera::tallShift)
                                   .build();
  return info;
}

float Camera::viewHalfHeight(Screen s) const {
  const float aspect = s.aspect();
  const float narrowest = s.height > s.width && tallMinAspect > 0.f ? tallMinAspect : minAspect;
  if (narrowest <= 0.f || aspect >= narrowest || aspect <= 0.f) return orthographicSize;
  // Holds the width at orthographicSize * narrowest. With size 5 and narrowest 1.5, a 600x800
  // screen (aspect 0.75) gets half height 10 and half width 7.5.
  return orthographicSize * narrowest / aspect;
}

Vec2 Camera::position() const { return gameObject().position().xy(); }

Vec2 Camera::eye(Screen s) const { return s.height > s.width ? position() + tallShift : position(); }

Screen Camera::screen() const { return screenOf(engine()); }

Vec2 Camera::viewportToWorld(Vec2 viewport) const {
  const Vec2 eye = this->eye(screen());
  return {eye.x + (viewport.x * 2.f - 1.f) * halfWidth(), eye.y + (viewport.y * 2.f - 1.f) * halfHeight()};
}

Vec2 Camera::worldToViewport(Vec2 world) const {
  const Vec2 eye = this->eye(screen());
  float hw = halfWidth();
  float hh = halfHeight();
  // A view without extent maps to the middle, 0.5, instead of dividing by zero.
  return {hw > 0 ? ((world.x - eye.x) / hw + 1.f) * 0.5f : 0.5f, hh > 0 ? ((world.y - eye.y) / hh + 1.f) * 0.5f : 0.5f};
}

}  // namespace mopo
