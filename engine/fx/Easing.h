#pragma once
// Easing curves for tweens: each maps progress 0..1 to an eased 0..1. Back and elastic overshoot on
// purpose (they can leave 0..1 in between), but every curve starts at exactly 0 and ends at exactly 1.
namespace mopo {

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InOutSine, OutBack, OutElastic };

// Progress outside 0..1 is clamped first.
float ease(Ease curve, float t);

}  // namespace mopo
