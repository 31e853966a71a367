#include "engine/render/OffscreenRenderer.h"

#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/PictureSource.h"
#include "engine/render/SdlBackend.h"
#include "engine/render/SoftwareBackend.h"

namespace mopo {

OffscreenRenderer::OffscreenRenderer(int width, int height, RendererConfig config, OffscreenKind kind)
    : width_(std::max(1, width)), height_(std::max(1, height)) {
  if (kind == OffscreenKind::Software) {
    auto backend = std::make_unique<SoftwareBackend>(width_, height_);
    software_ = backend.get();
    renderer_ = std::make_unique<Renderer>(std::move(backend), std::move(config));
    return;
  }
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface_) {
    log::error(std::string("cannot make an off-screen surface: ") + SDL_GetError());
    return;
  }
  sdl_ = SDL_CreateSoftwareRenderer(surface_);
  if (!sdl_) {
    log::error(std::string("cannot make a software renderer: ") + SDL_GetError());
    return;
  }
  renderer_ = std::make_unique<Renderer>(std::make_unique<SdlBackend>(sdl_), std::move(config));
}

OffscreenRenderer::~OffscreenRenderer() {
  renderer_.reset();  // its textures belong to the SDL renderer
  if (sdl_) SDL_DestroyRenderer(sdl_);
  if (surface_) SDL_FreeSurface(surface_);
}

Image OffscreenRenderer::capture(Scene& scene) {
  if (!ok()) return {};
  renderer_->draw(scene);
  return pixels();
}

Image OffscreenRenderer::pixels() {
  if (!ok()) return {};
  if (software_) return software_->snapshot();
  SDL_RenderFlush(sdl_);
  Image image(width_, height_);
  SDL_LockSurface(surface_);
  for (int y = 0; y < height_; ++y)
    std::memcpy(image.data() + y * image.pitch(), static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch,
                static_cast<std::size_t>(image.pitch()));
  SDL_UnlockSurface(surface_);
  return image;
}

bool renderScreenshot(Engine& engine, const std::string& file, int width, int height) {
  Scene* scene = engine.scene();
  if (!scene) {
    log::error("no scene to take a screenshot of for " + file);
    return false;
  }
  RendererConfig config;
  config.pictures = engine.services().get<PictureSource>();
  if (!config.pictures) log::warning("screenshot without a picture source: pictures are left out");
  OffscreenRenderer offscreen(width, height, std::move(config));
  if (!offscreen.ok()) return false;
  // Components asking for the screen size during this frame see the screenshot's.
  Screen* previous = engine.services().get<Screen>();
  Screen shot{offscreen.width(), offscreen.height()};
  engine.services().provide<Screen>(&shot);
  Image image = offscreen.capture(*scene);
  engine.services().provide<Screen>(previous);
  if (!image.savePng(file)) return false;
  log::info("screenshot written to " + file);
  return true;
}

}  // namespace mopo
