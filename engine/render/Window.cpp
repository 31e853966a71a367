#include "engine/render/Window.h"

#include <SDL2/SDL.h>

#include "engine/core/Log.h"
#include "engine/input/SdlEvents.h"

namespace mopo {

Window::Window(WindowConfig config) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    log::error(std::string("cannot start SDL video: ") + SDL_GetError());
    return;
  }
  videoStarted_ = true;
  Uint32 flags = SDL_WINDOW_RESIZABLE | (config.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.width,
                             config.height, flags);
  if (!window_) {
    log::error(std::string("cannot open the window: ") + SDL_GetError());
    return;
  }
  Uint32 vsyncFlag = config.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | vsyncFlag);
  if (!renderer_) {
    log::info(std::string("no hardware renderer (") + SDL_GetError() + "), drawing in software");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!renderer_) {
    log::error(std::string("cannot make any renderer: ") + SDL_GetError());
    return;
  }
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) == 0) {
    accelerated_ = (info.flags & SDL_RENDERER_ACCELERATED) != 0;
    vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    log::info(std::string("renderer: ") + info.name + (vsync_ ? ", vsync" : ", no vsync"));
  }
}

Window::~Window() {
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Window::pollEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) dispatch(event);
  return !closeRequested_;
}

void Window::dispatch(const SDL_Event& event) {
  if (event.type == SDL_QUIT) closeRequested_ = true;
  if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F11 && !event.key.repeat) toggleFullscreen();
  const InputEvent translated = fromSdlEvent(event);
  for (const EventListener& listener : listeners_) listener(translated);
}

void Window::toggleFullscreen() {
  if (!window_) return;
  if (SDL_SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
    log::warning(std::string("cannot switch fullscreen: ") + SDL_GetError());
}

bool Window::fullscreen() const {
  return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void Window::present() {
  if (renderer_) SDL_RenderPresent(renderer_);
}

}  // namespace mopo
