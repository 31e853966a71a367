#pragma once
// What a full-screen pass draws onto: everything the frame has drawn so far. Components get one in
// Component::onRenderPass and hand it a material; the material's shader decides what happens.
#include "engine/core/Math.h"

namespace mopo {

class Material;

class RenderTarget {
 public:
  virtual ~RenderTarget() = default;

  virtual int width() const = 0;
  virtual int height() const = 0;
  // Blends `color` (straight alpha) over the whole target.
  virtual void fillScreen(Color color) = 0;

  // Applies the material's pass to what has been drawn so far.
  void blit(const Material& material);
};

// Takes passes and shows nothing, for headless runs and tests.
class NullRenderTarget final : public RenderTarget {
 public:
  NullRenderTarget(int width = 1280, int height = 720) : width_(width), height_(height) {}
  int width() const override { return width_; }
  int height() const override { return height_; }
  void fillScreen(Color) override {}

 private:
  int width_, height_;
};

}  // namespace mopo
