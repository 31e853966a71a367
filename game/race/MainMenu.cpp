/*
 * Chooses the level to load and starts it behind a fade. start() fades the scene in and takes the
 * level from the profile, or firstLevelId when none is stored. Race() starts the fade-out and sets
 * _canLoad, and update() loads _levelId when the fade's opacity falls below 0.1.
 */
#include "game/race/MainMenu.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSourceComponent.h"
#include "engine/core/Engine.h"
#include "game/profile/ProfileKeys.h"
#include "game/profile/ProfileStore.h"
#include "game/race/RaceFade.h"
#include "game/tracks/FadeCamera.h"

namespace mopo {

const TypeInfo& MainMenu::staticType() {
  static const TypeInfo t = TypeBuilder<MainMenu>("MainMenu")
                                .field("_levelId", &MainMenu::_levelId)
                                .field("_canLoad", &MainMenu::_canLoad)
                                .field("firstLevelId", &MainMenu::firstLevelId)
                                .op("Race", &MainMenu::Race)
                                .op("Quit", &MainMenu::Quit)
                                .op("ResetSave", &MainMenu::ResetSave)
                                .build();
  return t;
}

void MainMenu::start() {
  if (_fadeEffect) _fadeEffect->FadeIn(1.f);
  auto* profile = engine().services().get<ProfileStore>();
  // hasKey() tells a missing level from a stored 0, since getInt() returns 0 for both.
  if (profile && profile->hasKey(keys::Level)) {
    _levelId = profile->getInt(keys::Level);
    profile->save();
  } else {
    _levelId = firstLevelId;
  }
}

void MainMenu::click() {
  if (_src && _buttonSound) _src->playOneShot(*_buttonSound);
}

void MainMenu::Race() {
  click();
  _canLoad = true;
  if (_fadeEffect) _fadeEffect->FadeOut(1.f);
}

void MainMenu::Quit() {
  click();
  engine().quit();
}

void MainMenu::ResetSave() { resetRaceProgress(engine()); }

void MainMenu::update() {
  // The _canLoad test keeps a low opacity from loading a level before Race() is chosen.
  if (_canLoad && _fadeEffect && _fadeEffect->opacity < 0.1f) engine().loadScene(_levelId);
}

}  // namespace mopo
