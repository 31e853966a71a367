/*
 * Searches a scene's components for an active camera fade, and erases the race's stored level from
 * the profile.
 */
#include "game/race/RaceFade.h"

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "game/profile/ProfileKeys.h"
#include "game/profile/ProfileStore.h"
#include "game/tracks/FadeCamera.h"

namespace mopo {

FadeCamera* sceneFade(Scene& scene) {
  for (Component* c : scene.components()) {
    auto* fade = dynamic_cast<FadeCamera*>(c);
    // The cast yields null for components of other types; fades on inactive objects are passed
    // over.
    if (fade && fade->gameObject().activeInHierarchy()) return fade;
  }
  return nullptr;
}

void resetRaceProgress(Engine& engine) {
  if (auto* profile = engine.services().get<ProfileStore>()) {
    profile->deleteKey(keys::Level);
    profile->save();
  }
}

}  // namespace mopo
