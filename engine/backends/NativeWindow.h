#pragma once
// What a Window holds of SDL, for the back-ends that draw into it and the window's own tests.
#include <SDL2/SDL.h>

#include "engine/render/Window.h"

namespace mopo {

struct NativeWindow {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
};

}  // namespace mopo
