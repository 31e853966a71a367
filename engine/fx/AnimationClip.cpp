/*
 * Builds clips by starting from the default values and setting only what the chosen kind needs, so
 * looping and the stop rule keep their defaults until the caller chains looping() or
 * keepPoseOnStop().
 */
#include "engine/fx/AnimationClip.h"

namespace mopo {

AnimationClip AnimationClip::scalePulse(Name name, float length, float peakScale, Ease ease) {
  AnimationClip c;
  c.name = name;
  c.kind = ClipKind::ScalePulse;
  c.length = length;
  c.peakScale = peakScale;
  c.ease = ease;
  return c;
}

AnimationClip AnimationClip::fade(Name name, float length, float fromAlpha, float toAlpha, Ease ease) {
  AnimationClip c;
  c.name = name;
  c.kind = ClipKind::Fade;
  c.length = length;
  c.fromAlpha = fromAlpha;
  c.toAlpha = toAlpha;
  c.ease = ease;
  return c;
}

AnimationClip AnimationClip::slide(Name name, float length, Vec3 from, Vec3 to, Ease ease) {
  AnimationClip c;
  c.name = name;
  c.kind = ClipKind::Slide;
  c.length = length;
  c.from = from;
  c.to = to;
  c.ease = ease;
  return c;
}

// A looping spin runs on smoothly only when degrees is a multiple of 360; with 90 it snaps back a
// quarter turn at each pass.
AnimationClip AnimationClip::spin(Name name, float length, float degrees, SpinAxis axis, Ease ease) {
  AnimationClip c;
  c.name = name;
  c.kind = ClipKind::Spin;
  c.length = length;
  c.degrees = degrees;
  c.axis = axis;
  c.ease = ease;
  return c;
}

}  // namespace mopo
