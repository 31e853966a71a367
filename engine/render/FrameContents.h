#pragma once
// What one frame draws, gathered from the scene's components in creation order: the camera, the
// live drawables of each pass sorted by sorting order (ties keep creation order) and the components
// that want a full-screen pass. The vectors are reused from frame to frame.
#include <vector>

#include "engine/render/DrawContext.h"

namespace mopo {

class Camera;
class Component;
class Scene;

struct FrameContents {
  Camera* camera = nullptr;
  std::vector<Drawable*> world;
  std::vector<Drawable*> ui;
  std::vector<Component*> passes;

  void collect(const Scene& scene);

 private:
  struct Entry {
    int order;
    int index;
    Drawable* drawable;
  };
  static void sortInto(std::vector<Entry>& entries, std::vector<Drawable*>& out);
  std::vector<Entry> worldEntries_;
  std::vector<Entry> uiEntries_;
};

// The first live camera its scene marked as main (Camera::isMain), else the first live camera.
Camera* findMainCamera(const Scene& scene);

}  // namespace mopo
