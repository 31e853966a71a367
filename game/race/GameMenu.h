#pragma once
// The simple race's in-race menu: pause freezes game time and silences the listener; play goes on;
// menu fades back to the race's main menu.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace mopo {

class AudioListener;
class FadeCamera;

class GameMenu : public Component {
  MOPO_COMPONENT(GameMenu)
 public:
  Ref<AudioListener> _listener;  // scene values
  Ref<FadeCamera> _fadeEffect;
  Ref<GameObject> _menuPanel;
  int _mainMenuId = 0;
  bool _canLoad = false;

  void Pause();
  void Play();
  void Menu();

  void update() override;
};

}  // namespace mopo
