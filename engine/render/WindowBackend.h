#pragma once
// The back-end a window draws with: SDL's renderer when it is accelerated; otherwise our CPU back-end,
// whose frame is uploaded to a streaming texture and shown through SDL, because SDL's own software
// drawing is several times slower and samples textures without filtering.
#include <memory>

#include "engine/render/RenderBackend.h"

namespace mopo {

class Window;

std::unique_ptr<RenderBackend> makeWindowBackend(Window& window);

}  // namespace mopo
