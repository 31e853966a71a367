#pragma once
// A coin on a track: it bobs until collected, then flies up and left while shrinking and is removed in
// the 201st physics step after its collection.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/physics/Bounds2D.h"

namespace mopo {

namespace audio {
struct AudioClip;
}
class AudioSourceComponent;
class Collider2D;

class kolikko : public Component {
  MOPO_COMPONENT(kolikko)
 public:
  int myarvo = 100;  // 100 pays 5 coins, any other value pays 10
  int otti = 0;      // 1 once collected
  float mytimer = 0; // physics steps since collection
  // Scene values: two of the three collection sounds; the third is the clip of the coin's own source.
  const audio::AudioClip* coinsound2 = nullptr;
  const audio::AudioClip* coinsound3 = nullptr;
  Vec3 scaleChange{-0.01f, -0.01f, -0.01f};  // shrink per physics step after collection
  float yarvo = 0;                           // resting local height, read at start

  // The coin is collected.
  void koski();

  void start() override;
  void fixedUpdate() override;

 private:
  // Tells the trigger where bobbing can take it, from where the coin's parent now stands.
  void noteBobRange();

  Ref<AudioSourceComponent> src_;
  Ref<Collider2D> trigger_;
  Bounds2D bobRange_;  // world box the waiting coin's origin bobs within
};

}  // namespace mopo
