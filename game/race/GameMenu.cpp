/*
 * Pauses, resumes and leaves the race. Pause() and Play() mirror each other: each switches the
 * panel, the time scale and the listener. Menu() loads nothing itself: it starts the fade and sets
 * _canLoad, and update() loads the main menu scene once the fade's opacity is below 0.1.
 */
#include "game/race/GameMenu.h"

#include "engine/audio/AudioSourceComponent.h"
#include "engine/core/Engine.h"
#include "game/garage/Panels.h"
#include "game/tracks/FadeCamera.h"

namespace mopo {

const TypeInfo& GameMenu::staticType() {
  static const TypeInfo t = TypeBuilder<GameMenu>("GameMenu")
                                .field("_mainMenuId", &GameMenu::_mainMenuId)
                                .field("_canLoad", &GameMenu::_canLoad)
                                .op("Pause", &GameMenu::Pause)
                                .op("Play", &GameMenu::Play)
                                .op("Menu", &GameMenu::Menu)
                                .build();
  return t;
}

void GameMenu::Pause() {
  if (_menuPanel) showPanel(*_menuPanel);
  engine().time().timeScale = 0;
  if (_listener) _listener->setListening(false);
}

void GameMenu::Play() {
  if (_menuPanel) hidePanel(*_menuPanel);
  engine().time().timeScale = 1;
  if (_listener) _listener->setListening(true);
}

void GameMenu::Menu() {
  if (_menuPanel) hidePanel(*_menuPanel);
  // Time runs again before the fade, or the fade would never move.
  engine().time().timeScale = 1;
  if (_fadeEffect) _fadeEffect->FadeOut(1.f);
  _canLoad = true;
}

void GameMenu::update() {
  // Opacity alone is not enough: without _canLoad, a low opacity before Menu() was called would
  // load the scene too.
  if (_canLoad && _fadeEffect && _fadeEffect->opacity < 0.1f) engine().loadScene(_mainMenuId);
}

}  // namespace mopo
