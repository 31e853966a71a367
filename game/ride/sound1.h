#pragma once
// The riding scene's event sounds, on the object "sound1" with its own audio source. Most of them wait
// for a sound still playing; the turbo blow-off and the drill always play.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace mopo {

namespace audio {
struct AudioClip;
}
class AudioSourceComponent;

class sound1 : public Component {
  MOPO_COMPONENT(sound1)
 public:
  // Scene values.
  const audio::AudioClip* tuuliaani = nullptr;     // wind
  const audio::AudioClip* stompaani = nullptr;     // stomp
  const audio::AudioClip* mitalivaihto = nullptr;  // medal change
  const audio::AudioClip* drill = nullptr;         // drill
  const audio::AudioClip* cash = nullptr;          // cash register
  const audio::AudioClip* turbovislaus = nullptr;  // turbo blow-off

  void soitatuuli();
  void soitaturbo();
  void soitastomp();
  void soitacash();
  void soitadrill();
  void soitamitalinvaihto();

  void start() override;

 private:
  AudioSourceComponent* source();
  void playOnce(const audio::AudioClip* clip, bool waitForPlaying);

  Ref<AudioSourceComponent> src_;
};

}  // namespace mopo
