#pragma once
// The music player on the scene object "musat" (with its audio source). Each scene start plays the next
// of the tunes: the scene's own clip first, then musa2, musa3, musa4, musa1, musa2... unless the music
// is switched off.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace mopo {

namespace audio {
struct AudioClip;
}
class AudioSourceComponent;

class musat : public Component {
  MOPO_COMPONENT(musat)
 public:
  // Scene values: the four tunes.
  const audio::AudioClip* musa1 = nullptr;
  const audio::AudioClip* musa2 = nullptr;
  const audio::AudioClip* musa3 = nullptr;
  const audio::AudioClip* musa4 = nullptr;
  int musanumero = 0;  // the tune index chosen at start

  void start() override;
  void stopplay();
  void continueplay();

 private:
  AudioSourceComponent* source();

  Ref<AudioSourceComponent> src_;
};

}  // namespace mopo
