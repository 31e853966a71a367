/*
 * Picks a window's back-end and implements how the CPU one reaches the screen. There, clear() fits
 * the pixel buffer to the renderer's output size, drawing goes into that buffer, and endFrame()
 * uploads it to a texture and copies it over the whole target. The SDL renderer is borrowed and
 * must outlive the back-end, whose destructor frees only the texture.
 */
#include "engine/render/WindowBackend.h"

#include "engine/backends/NativeWindow.h"
#include "engine/backends/PresentedSoftwareBackend.h"
#include "engine/backends/SdlBackend.h"
#include "engine/core/Log.h"

namespace mopo {

std::unique_ptr<RenderBackend> makeWindowBackend(Window& window) {
  if (window.drawing() == WindowDrawing::Gpu) return std::make_unique<SdlBackend>(window.native().renderer);
  log::info("drawing on the CPU and presenting through SDL");
  return std::make_unique<PresentedSoftwareBackend>(window.native().renderer);
}

// size() reads sdl_, so sdl_ has to be declared ahead of software_.
PresentedSoftwareBackend::PresentedSoftwareBackend(SDL_Renderer* renderer)
    : sdl_(renderer), software_(size().width, size().height) {}

PresentedSoftwareBackend::~PresentedSoftwareBackend() {
  if (stream_) SDL_DestroyTexture(stream_);
}

Screen PresentedSoftwareBackend::size() const {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(sdl_, &w, &h) != 0 || w <= 0 || h <= 0) return {};
  return {w, h};
}

void PresentedSoftwareBackend::clear(Color color) {
  Screen s = size();
  software_.resize(s.width, s.height);
  software_.clear(color);
}

void PresentedSoftwareBackend::endFrame() {
  software_.flush();
  // Takes the buffer's size, not the window's, so texture and pixels agree even after a resize
  // during the frame.
  Screen s = software_.size();
  if (!stream_ || streamWidth_ != s.width || streamHeight_ != s.height) {
    if (stream_) SDL_DestroyTexture(stream_);
    stream_ = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, s.width, s.height);
    if (!stream_) {
      log::error(std::string("cannot make the frame texture: ") + SDL_GetError());
      return;
    }
    SDL_SetTextureBlendMode(stream_, SDL_BLENDMODE_NONE);
    streamWidth_ = s.width;
    streamHeight_ = s.height;
  }
  SDL_UpdateTexture(stream_, nullptr, software_.data(), s.width * 4);
  // A clip rectangle left on the renderer would cut the frame.
  SDL_RenderSetClipRect(sdl_, nullptr);
  SDL_RenderCopy(sdl_, stream_, nullptr, nullptr);
}

}  // namespace mopo
