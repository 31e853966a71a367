#pragma once
// The back-end over an SDL_Renderer (GPU where there is one). Upright rectangles go through the copy
// and fill calls; anything rotated, sheared or mirrored is two textured triangles (SDL_RenderGeometry).
#include <SDL2/SDL.h>

#include "engine/render/RenderBackend.h"

namespace mopo {

class SdlBackend final : public RenderBackend {
 public:
  // `renderer` is not owned and must outlive the back-end and every texture it made.
  explicit SdlBackend(SDL_Renderer* renderer) : sdl_(renderer) {}

  SDL_Renderer* sdlRenderer() const { return sdl_; }

  Screen size() const override;
  std::unique_ptr<Texture> createTexture(const Image& image) override;
  void clear(Color color) override;
  void drawQuad(const Texture* texture, const QuadCorners& corners, const TexCoords& uv, Color color) override;
  void fillScreen(Color color) override;
  void setClip(const PixelRect* rect) override;
  void endFrame() override { SDL_RenderFlush(sdl_); }

 private:
  SDL_Renderer* sdl_;
};

}  // namespace mopo
