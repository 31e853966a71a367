#pragma once
// One packet in the wheelbarrow. While it rides in the barrow it is a picture; once thrown out (`otti`
// 1, with a body and a box of its own) it fades out over 91 physics steps and is removed, and every
// collision on its way down plays its bump effect and sound.
//
// The packet object carries a SpriteRenderer and an AudioSourceComponent (the bump sound); its child 1
// carries the bump's ParticleSystem.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/ride/TrackPieces.h"

namespace mopo {

class AudioSourceComponent;
class ParticleSystem;
class SpriteRenderer;

class paketti : public Component, public CarriedPacket {
  MOPO_COMPONENT(paketti)
 public:
  float aarvo = 1;  // opacity while it fades
  int otti = 0;     // 1 once thrown out of the barrow

  void markThrown() override { otti = 1; }

  void start() override;
  void fixedUpdate() override;  // the fade
  void onCollisionEnter(const Collision2D& collision) override;  // the bump

 private:
  Ref<SpriteRenderer> sprite_;
  Ref<AudioSourceComponent> sound_;
  Ref<ParticleSystem> bump_;
};

}  // namespace mopo
