#pragma once
// A button target that opens another scene: scene content that links the game's parts (the garage
// and the simple race), not a rule of either.
#include "engine/core/Component.h"

namespace mopo {

class SceneLink : public Component {
  MOPO_COMPONENT(SceneLink)
 public:
  SceneLink() = default;
  explicit SceneLink(int index) : scene(index) {}

  int scene = 0;  // the scene index to load
  void Open();
};

}  // namespace mopo
