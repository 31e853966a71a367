#pragma once
// The size of the screen in pixels, kept current by whoever draws (a window renderer or an off-screen
// one) and handed to components through the engine's services. Headless runs have none; screenOf
// then answers with the 1280x720 reference size, so layout code works the same everywhere.
#include "engine/core/Engine.h"

namespace mopo {

struct Screen {
  int width = 1280;
  int height = 720;
  float aspect() const { return height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.f; }
};

inline Screen screenOf(Engine& engine) {
  const Screen* s = engine.services().get<Screen>();
  return s ? *s : Screen{};
}

}  // namespace mopo
