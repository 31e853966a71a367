#pragma once
// A gate piece the bike knocks down: once touched it fades out over 20 physics steps and is removed.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/ride/TrackPieces.h"

namespace mopo {

class SpriteRenderer;

class porttiosa2 : public Component, public GatePiece {
  MOPO_COMPONENT(porttiosa2)
 public:
  int osui = 0;       // 1 once touched
  float mytimer = 1;  // the piece's opacity while it fades

  // The piece is touched and starts fading.
  void koskee() override;

  void start() override;
  void fixedUpdate() override;

 private:
  Ref<SpriteRenderer> sprite_;
};

}  // namespace mopo
