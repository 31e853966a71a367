#pragma once
// One procedural tween an Animation can play on its object: a scale pulse, a fade, a slide or a spin.
// Clips are plain data; the factories fill in the fields each kind uses.
#include "engine/core/Math.h"
#include "engine/core/Name.h"
#include "engine/fx/Easing.h"

namespace mopo {

enum class ClipKind { ScalePulse, Fade, Slide, Spin };
// Spinning about y squashes the object horizontally, which reads as a coin flipping.
enum class SpinAxis { Z, Y };

struct AnimationClip {
  Name name;
  ClipKind kind = ClipKind::ScalePulse;
  float length = 0.3f;  // seconds for one pass
  Ease ease = Ease::Linear;
  bool loop = false;
  // Stopping puts the object back in the clip's starting pose; false leaves it where it is.
  bool restoreOnStop = true;

  float peakScale = 1.2f;  // pulse: scale multiplier at the top, back to 1 at the end
  float fromAlpha = 1.f;   // fade
  float toAlpha = 0.f;
  bool fadeChildren = false;  // fade: also the tintables of the object's descendants
  Vec3 from;               // slide: local positions
  Vec3 to;
  float degrees = 360.f;   // spin: turn over one pass, added to the rotation at play time
  SpinAxis axis = SpinAxis::Z;

  static AnimationClip scalePulse(Name name, float length, float peakScale, Ease ease = Ease::InOutSine);
  static AnimationClip fade(Name name, float length, float fromAlpha, float toAlpha, Ease ease = Ease::Linear);
  static AnimationClip slide(Name name, float length, Vec3 from, Vec3 to, Ease ease = Ease::InOutQuad);
  static AnimationClip spin(Name name, float length, float degrees, SpinAxis axis = SpinAxis::Z,
                            Ease ease = Ease::Linear);

  AnimationClip& looping(bool on = true) {
    loop = on;
    return *this;
  }
  AnimationClip& keepPoseOnStop() {
    restoreOnStop = false;
    return *this;
  }
};

}  // namespace mopo
