#pragma once
// The simple race's main menu: fades in, and on Race fades out and loads the level the player reached.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace mopo {

class AudioSourceComponent;
class FadeCamera;
namespace audio {
struct AudioClip;
}

class MainMenu : public Component {
  MOPO_COMPONENT(MainMenu)
 public:
  int _levelId = 0;
  Ref<FadeCamera> _fadeEffect;  // scene values
  Ref<AudioSourceComponent> _src;
  const audio::AudioClip* _buttonSound = nullptr;
  bool _canLoad = false;
  // The race's first level, for a profile that has reached none yet (scene value).
  int firstLevelId = 1;

  void Race();
  void Quit();
  void ResetSave();

  void start() override;
  void update() override;

 private:
  void click();
};

}  // namespace mopo
