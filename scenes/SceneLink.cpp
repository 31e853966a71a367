/*
 * Loads the scene whose index is held in the component, and describes that field and operation by
 * name.
 */
#include "scenes/SceneLink.h"

#include "engine/core/Engine.h"

namespace mopo {

const TypeInfo& SceneLink::staticType() {
  static const TypeInfo t =
      TypeBuilder<SceneLink>("SceneLink").field("scene", &SceneLink::scene).op("Open", &SceneLink::Open).build();
  return t;
}

void SceneLink::Open() { engine().loadScene(scene); }

}  // namespace mopo
