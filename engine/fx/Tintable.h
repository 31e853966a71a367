#pragma once
// Something drawn that takes a colour multiplier on top of its own colours, so tweens can fade or tint
// it without knowing what it is. Drawables implement it next to Drawable; the multiplier starts white.
#include "engine/core/Math.h"

namespace mopo {

class Tintable {
 public:
  virtual ~Tintable() = default;
  virtual Color tint() const = 0;
  virtual void setTint(Color multiplier) = 0;
};

}  // namespace mopo
