#include "scenes/Scenes.h"

#include "engine/core/Engine.h"

namespace mopo {

void registerScenes(Engine& engine) {
  // The garage, riding and online scenes join here as they are built; until then the game opens an
  // empty scene.
  engine.registerScene(0, "empty", [](Scene&) {});
}

}  // namespace mopo
