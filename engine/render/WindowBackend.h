#pragma once
// The back-end a window draws with: SDL's renderer on a real GPU; otherwise (no accelerated renderer,
// or OpenGL done in software, or MOPO_RENDERER=cpu) our CPU back-end, whose frame is uploaded to a
// streaming texture and shown through SDL, because SDL's own software drawing and software OpenGL
// are several times slower, and SDL's software renderer samples textures without filtering.
#include <memory>

#include "engine/render/RenderBackend.h"

namespace mopo {

class Window;

std::unique_ptr<RenderBackend> makeWindowBackend(Window& window);

}  // namespace mopo
