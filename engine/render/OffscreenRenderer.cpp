/*
 * Draws scenes into memory through a Renderer on one of two back-ends and copies the result into
 * an Image. The constructor builds the chosen back-end, capture() draws and then reads back
 * through pixels(), and renderScreenshot() wraps this in a temporary renderer and saves a PNG.
 */
#include "engine/render/OffscreenRenderer.h"

#include <cstring>

#include <SDL2/SDL.h>

#include "engine/backends/SdlBackend.h"
#include "engine/core/Log.h"
#include "engine/render/PictureSource.h"
#include "engine/render/SoftwareBackend.h"

namespace mopo {

struct SdlSurfaceTarget {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* sdl = nullptr;
  // The renderer draws into the surface, so it goes first. Either pointer may be null after a
  // failed construction.
  ~SdlSurfaceTarget() {
    if (sdl) SDL_DestroyRenderer(sdl);
    if (surface) SDL_FreeSurface(surface);
  }
};

// Sizes below 1 become 1. A failure on the SDL path returns before renderer_ is set, and that null
// is what ok() reports.
OffscreenRenderer::OffscreenRenderer(int width, int height, RendererConfig config, OffscreenKind kind)
    : width_(std::max(1, width)), height_(std::max(1, height)) {
  if (kind == OffscreenKind::Software) {
    auto backend = std::make_unique<SoftwareBackend>(width_, height_);
    // The plain pointer is taken before ownership moves into the renderer; pixels() uses it to
    // reach the snapshot.
    software_ = backend.get();
    renderer_ = std::make_unique<Renderer>(std::move(backend), std::move(config));
    return;
  }
  sdlTarget_ = std::make_unique<SdlSurfaceTarget>();
  SdlSurfaceTarget& t = *sdlTarget_;
  t.surface = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32);
  if (!t.surface) {
    log::error(std::string("cannot make an off-screen surface: ") + SDL_GetError());
    return;
  }
  t.sdl = SDL_CreateSoftwareRenderer(t.surface);
  if (!t.sdl) {
    log::error(std::string("cannot make a software renderer: ") + SDL_GetError());
    return;
  }
  renderer_ = std::make_unique<Renderer>(std::make_unique<SdlBackend>(t.sdl), std::move(config));
}

OffscreenRenderer::~OffscreenRenderer() {
  renderer_.reset();  // its textures belong to the SDL renderer
  sdlTarget_.reset();
}

Image OffscreenRenderer::capture(Scene& scene) {
  if (!ok()) return {};
  renderer_->draw(scene);
  return pixels();
}

Image OffscreenRenderer::pixels() {
  if (!ok()) return {};
  if (software_) return software_->snapshot();
  SdlSurfaceTarget& t = *sdlTarget_;
  // SDL may still hold batched draw commands; flushing makes them reach the surface before it is
  // read.
  SDL_RenderFlush(t.sdl);
  Image image(width_, height_);
  SDL_LockSurface(t.surface);
  // Rows are copied singly because the surface's pitch may include padding, while the image's is
  // exactly four bytes per pixel.
  for (int y = 0; y < height_; ++y)
    std::memcpy(image.data() + y * image.pitch(), static_cast<const std::uint8_t*>(t.surface->pixels) + y * t.surface->pitch,
                static_cast<std::size_t>(image.pitch()));
  SDL_UnlockSurface(t.surface);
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
  // The registered screen is a local variable, so the previous one must be put back before this
  // function returns; code added in between must not return early.
  engine.services().provide<Screen>(&shot);
  Image image = offscreen.capture(*scene);
  engine.services().provide<Screen>(previous);
  if (!image.savePng(file)) return false;
  log::info("screenshot written to " + file);
  return true;
}

}  // namespace mopo
