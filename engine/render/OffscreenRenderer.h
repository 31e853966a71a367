#pragma once
// Rendering into memory, for screenshots, tests and benchmarks; needs no display. The default
// back-end is our CPU one (SoftwareBackend); SDL's own software renderer on a surface is there too,
// to check that both back-ends agree.
#include <memory>
#include <string>

#include "engine/render/Image.h"
#include "engine/render/Renderer.h"

namespace mopo {

class SoftwareBackend;
struct SdlSurfaceTarget;  // SDL's software renderer on a surface, in the .cpp

enum class OffscreenKind { Software, SdlSoftware };

class OffscreenRenderer {
 public:
  OffscreenRenderer(int width, int height, RendererConfig config = {}, OffscreenKind kind = OffscreenKind::Software);
  ~OffscreenRenderer();
  OffscreenRenderer(const OffscreenRenderer&) = delete;
  OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

  // False when SDL could not make the surface or its renderer (logged).
  bool ok() const { return renderer_ != nullptr; }
  int width() const { return width_; }
  int height() const { return height_; }
  Renderer& renderer() { return *renderer_; }

  // Draws the scene's frame and returns what it looks like.
  Image capture(Scene& scene);
  // What the last drawn frame looks like.
  Image pixels();

 private:
  int width_, height_;
  SoftwareBackend* software_ = nullptr;  // owned by the renderer
  std::unique_ptr<SdlSurfaceTarget> sdlTarget_;
  std::unique_ptr<Renderer> renderer_;
};

// Renders the engine's current scene at width x height and writes it as a PNG. The pictures come
// from the PictureSource in the engine's services (none: pictures are left out). False, with a
// logged error, when there is no scene or the file cannot be written.
bool renderScreenshot(Engine& engine, const std::string& file, int width, int height);

}  // namespace mopo
