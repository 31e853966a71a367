#pragma once
// A fuel canister: a "Player" driving through it gets `_fuel` through its "AddFuel" operation, then the
// canister plays its vanishing clip and is removed when the clip is over.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace mopo {

namespace audio {
struct AudioClip;
}
class Animation;
class AudioSourceComponent;

class Canister : public Component {
  MOPO_COMPONENT(Canister)
 public:
  float _fuel = 0;                                   // scene value: fuel handed over
  std::string _destroyAnimationName;                 // scene value: the vanishing clip
  const audio::AudioClip* _pickUpSound = nullptr;    // scene value: played on pickup

  void start() override;
  void onTriggerEnter(Collider2D& other) override;

 private:
  Routine vanish(float seconds);

  Ref<AudioSourceComponent> src_;
  Ref<Animation> anim_;
  bool taken_ = false;
};

}  // namespace mopo
