#pragma once
// What the Renderer needs from a drawing back-end: textures made from images, and parallelograms in
// pixel space (y down), textured or filled, blended source-over, with an optional clip rectangle.
// SdlBackend draws through an SDL_Renderer (windows, GPU); SoftwareBackend draws on the CPU into memory
// (screenshots, tests, benchmarks). The frame logic above them is the same.
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/Math.h"
#include "engine/render/Image.h"
#include "engine/render/Screen.h"

namespace mopo {

// A texture made by a back-end from a straight-alpha RGBA8 image; the renderer's caches own them.
class Texture {
 public:
  virtual ~Texture() = default;
  int width() const { return width_; }
  int height() const { return height_; }
  // The memory it holds; less than the whole picture's where a back-end packed idle parts away.
  virtual std::int64_t bytes() const { return std::int64_t{width_} * height_ * 4; }

 protected:
  Texture(int width, int height) : width_(width), height_(height) {}

 private:
  int width_, height_;
};

// A parallelogram in pixels; the fourth corner is topRight + bottomLeft - topLeft.
struct QuadCorners {
  Vec2 topLeft, topRight, bottomLeft;
  Vec2 bottomRight() const { return topRight + bottomLeft - topLeft; }
};

// The part of a texture shown, 0..1: (u0, v0) at the top-left corner, (u1, v1) at the bottom-right.
// u1 < u0 mirrors horizontally, v1 < v0 vertically.
struct TexCoords {
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
};

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;

  // The output size in pixels, now.
  virtual Screen size() const = 0;
  // Null when the back-end cannot make one (logged).
  virtual std::unique_ptr<Texture> createTexture(const Image& image) = 0;
  // A texture of a width x height picture that `drawRows(rowBegin, rowEnd, image)` draws a band of
  // rows at a time, in order, into `image` (that size, clear at first). Back-ends that keep large
  // textures in tiles take each band as it comes and may clear the rows they are done with, so the
  // whole picture is never held at once; the others draw it whole and make the texture from that.
  using RowDrawer = std::function<void(int rowBegin, int rowEnd, Image& image)>;
  virtual std::unique_ptr<Texture> createTextureInRows(int width, int height, const RowDrawer& drawRows) {
    Image image(width, height);
    drawRows(0, image.height(), image);
    return createTexture(image);
  }
  // True when createTexture may be called from any thread, alongside drawing.
  virtual bool createsTexturesOnAnyThread() const { return false; }

  virtual void clear(Color color) = 0;
  // With a texture: the texture's `uv` part, its colour multiplied by `color`. Without: a `color` fill.
  virtual void drawQuad(const Texture* texture, const QuadCorners& corners, const TexCoords& uv, Color color) = 0;
  // Blends `color` over the whole output (within the clip).
  virtual void fillScreen(Color color) = 0;
  // Limits drawing to a rectangle; nullptr lifts the limit. Never given an empty rectangle.
  virtual void setClip(const PixelRect* rect) = 0;
  // The frame is complete; back-ends that batch finish their work here.
  virtual void endFrame() {}

  // Back-ends that keep large textures in tiles pack away the tiles no frame has drawn from lately.
  virtual void releaseIdle(const Texture&) {}
};

}  // namespace mopo
