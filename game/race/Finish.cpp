#include "game/race/Finish.h"

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider2D.h"
#include "game/profile/ProfileKeys.h"
#include "game/profile/ProfileStore.h"
#include "game/race/RaceFade.h"
#include "game/race/RaceNames.h"
#include "game/tracks/FadeCamera.h"

namespace mopo {

namespace {
const Name kPlayerTag(racenames::PlayerTag);
}  // namespace

const TypeInfo& Finish::staticType() {
  static const TypeInfo t = TypeBuilder<Finish>("Finish")
                                .field("_nextLevelId", &Finish::_nextLevelId)
                                .field("_isFinished", &Finish::_isFinished)
                                .op("ResetSave", &Finish::ResetSave)
                                .build();
  return t;
}

void Finish::ResetSave() { resetRaceProgress(engine()); }

void Finish::onTriggerEnter(Collider2D& other) {
  if (!other.gameObject().compareTag(kPlayerTag)) return;
  // 1. The scene's camera fade, when it has one.
  _cameraFadeEffect = sceneFade(scene());
  if (_cameraFadeEffect) _cameraFadeEffect->FadeOut(1.f);
  // 2. The level the race continues with.
  _isFinished = true;
  if (auto* profile = engine().services().get<ProfileStore>()) {
    profile->setInt(keys::Level, _nextLevelId);
    profile->save();
  }
}

void Finish::update() {
  // Without a camera fade the level is stored but nothing loads.
  if (_isFinished && _cameraFadeEffect && _cameraFadeEffect->opacity < 0.1f) engine().loadScene(_nextLevelId);
}

}  // namespace mopo
