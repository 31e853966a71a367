#pragma once
// The simple race's finish line: the "Player" entering it stores the next level, fades the camera out
// and, once the fade is nearly black, loads that level.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace mopo {

class FadeCamera;

class Finish : public Component {
  MOPO_COMPONENT(Finish)
 public:
  int _nextLevelId = 0;  // scene value: the scene to load next
  Ref<FadeCamera> _cameraFadeEffect;
  bool _isFinished = false;

  // Deletes every key of the profile store and saves it.
  void ResetSave();

  void onTriggerEnter(Collider2D& other) override;
  void update() override;
};

}  // namespace mopo
