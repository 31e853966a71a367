/*
 * Gathers one frame's camera, drawables and full-screen passes in a single walk over the scene's
 * components. Drawables go first into entry lists, which are sorted and then copied out as plain
 * pointers; passes keep the order of the walk.
 */
#include "engine/render/FrameContents.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/render/Camera.h"

namespace mopo {

void FrameContents::collect(const Scene& scene) {
  camera = nullptr;
  Camera* firstCamera = nullptr;
  worldEntries_.clear();
  uiEntries_.clear();
  passes.clear();
  int index = 0;
  for (Component* c : scene.components()) {
    ++index;
    if (!c || !c->isLive()) continue;
    if (Drawable* d = c->asDrawable()) {
      // The position in the walk goes along as a tie-breaker, because std::sort may reorder equal
      // elements. Entries (order 5, index 1), (0, 2), (0, 3) come out as indices 2, 3, 1.
      Entry e{d->sortingOrder(), index, d};
      (d->drawPass() == DrawPass::World ? worldEntries_ : uiEntries_).push_back(e);
    }
    if (c->wantsRenderPass()) passes.push_back(c);
    // Once a main camera is found, later components skip the cast; until then the first live
    // camera is remembered as the fallback.
    if (!camera) {
      if (auto* cam = dynamic_cast<Camera*>(c)) {
        if (!firstCamera) firstCamera = cam;
        if (cam->isMain) camera = cam;
      }
    }
  }
  if (!camera) camera = firstCamera;
  sortInto(worldEntries_, world);
  sortInto(uiEntries_, ui);
}

void FrameContents::sortInto(std::vector<Entry>& entries, std::vector<Drawable*>& out) {
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.order != b.order ? a.order < b.order : a.index < b.index; });
  out.clear();
  for (const Entry& e : entries) out.push_back(e.drawable);
}

Camera* findMainCamera(const Scene& scene) {
  Camera* first = nullptr;
  for (Component* c : scene.components()) {
    if (!c || !c->isLive()) continue;
    if (auto* cam = dynamic_cast<Camera*>(c)) {
      if (cam->isMain) return cam;
      if (!first) first = cam;
    }
  }
  return first;
}

}  // namespace mopo
