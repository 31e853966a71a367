#pragma once
// Our CPU back-end whose frame is uploaded to a streaming texture and shown through an SDL renderer:
// what a window without an accelerated renderer draws with (see makeWindowBackend).
#include <SDL2/SDL.h>

#include <memory>

#include "engine/render/RenderBackend.h"
#include "engine/render/SoftwareBackend.h"

namespace mopo {

class PresentedSoftwareBackend final : public RenderBackend {
 public:
  // `renderer` is not owned and must outlive the back-end.
  explicit PresentedSoftwareBackend(SDL_Renderer* renderer);
  ~PresentedSoftwareBackend() override;
  PresentedSoftwareBackend(const PresentedSoftwareBackend&) = delete;
  PresentedSoftwareBackend& operator=(const PresentedSoftwareBackend&) = delete;

  Screen size() const override;
  std::unique_ptr<Texture> createTexture(const Image& image) override { return software_.createTexture(image); }
  bool createsTexturesOnAnyThread() const override { return true; }
  // Each frame starts with a clear; the buffer follows the window's size from there.
  void clear(Color color) override;
  void drawQuad(const Texture* texture, const QuadCorners& corners, const TexCoords& uv, Color color) override {
    software_.drawQuad(texture, corners, uv, color);
  }
  void fillScreen(Color color) override { software_.fillScreen(color); }
  void setClip(const PixelRect* rect) override { software_.setClip(rect); }
  void endFrame() override;

 private:
  SDL_Renderer* sdl_;
  SoftwareBackend software_;
  SDL_Texture* stream_ = nullptr;
  int streamWidth_ = 0, streamHeight_ = 0;
};

}  // namespace mopo
