#include "engine/render/Window.h"

#include <SDL2/SDL.h>

#include "engine/backends/NativeWindow.h"
#include "engine/backends/SdlEvents.h"
#include "engine/core/Log.h"

namespace mopo {

Window::Window(WindowConfig config) : native_(std::make_unique<NativeWindow>()) {
  NativeWindow& n = *native_;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    log::error(std::string("cannot start SDL video: ") + SDL_GetError());
    return;
  }
  videoStarted_ = true;
  Uint32 flags = SDL_WINDOW_RESIZABLE | (config.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  n.window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.width,
                             config.height, flags);
  if (!n.window) {
    log::error(std::string("cannot open the window: ") + SDL_GetError());
    return;
  }
  Uint32 vsyncFlag = config.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
  n.renderer = SDL_CreateRenderer(n.window, -1, SDL_RENDERER_ACCELERATED | vsyncFlag);
  if (!n.renderer) {
    log::info(std::string("no hardware renderer (") + SDL_GetError() + "), drawing in software");
    // Software frames go straight to the window's pixels: SDL would otherwise try to stand them in
    // for a texture of some OpenGL renderer, a second copy of every frame through software GL.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    n.renderer = SDL_CreateRenderer(n.window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!n.renderer) {
    log::error(std::string("cannot make any renderer: ") + SDL_GetError());
    return;
  }
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(n.renderer, &info) == 0) {
    accelerated_ = (info.flags & SDL_RENDERER_ACCELERATED) != 0;
    vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    log::info(std::string("renderer: ") + info.name + (vsync_ ? ", vsync" : ", no vsync"));
  }
}

Window::~Window() {
  if (native_->renderer) SDL_DestroyRenderer(native_->renderer);
  if (native_->window) SDL_DestroyWindow(native_->window);
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Window::ok() const { return native_->renderer != nullptr; }

bool Window::pollEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT) closeRequested_ = true;
    if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F11 && !event.key.repeat) toggleFullscreen();
    dispatch(fromSdlEvent(event));
  }
  return !closeRequested_;
}

void Window::dispatch(const InputEvent& event) {
  for (const EventListener& listener : listeners_) listener(event);
}

void Window::toggleFullscreen() {
  if (!native_->window) return;
  if (SDL_SetWindowFullscreen(native_->window, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
    log::warning(std::string("cannot switch fullscreen: ") + SDL_GetError());
}

bool Window::fullscreen() const {
  return native_->window && (SDL_GetWindowFlags(native_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void Window::present() {
  if (native_->renderer) SDL_RenderPresent(native_->renderer);
}

}  // namespace mopo
