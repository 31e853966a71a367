#pragma once
// Scene content of the local riding scene: the ghost of the kept best run of this track and bike. The
// run is ridden again in a game of its own (its own physics world, no window, no sound, unseen, a
// profile in memory), kept level in game time with this run; a translucent copy of its bike's pictures
// is posed here every frame, with nothing to collide with and nothing to hear. A label at the bottom of the
// screen tells how far ahead ("GHOST +12 m") or behind ("GHOST -3 m") the ghost is.
//
// No ghost when the garage's switch is off (profile "ghostsoff" 1), when no best run is kept, when the
// kept run is of another simulation version, or while a replay is being watched.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/DrawContext.h"

namespace mopo {

class GameRuntime;
class SpriteRenderer;
struct Replay;
namespace ui {
class Text;
}

class GhostRider : public Component {
  MOPO_COMPONENT(GhostRider)
 public:
  GhostRider();
  ~GhostRider() override;

  float alpha = 0.4f;  // how much of the ghost shows

  void start() override;
  void lateUpdate() override;

  // True once the ghost rides (its bike is built and shown).
  bool riding() const { return !mirror_.empty(); }
  // The ghost's bike's x less the rider's, metres; 0 without a ghost.
  float lead() const { return lead_; }

 private:
  void catchUp();
  void buildMirror(GameObject& ghostBike);
  void poseMirror();
  void showLead();

  struct Mirrored {
    Ref<GameObject> from;  // in the ghost's game
    Ref<SpriteRenderer> fromSprite;
    Ref<GameObject> to;    // here
    Ref<SpriteRenderer> sprite;
    PictureId seen;        // the ghost's picture when last copied
  };
  std::unique_ptr<Replay> replay_;
  std::unique_ptr<GameRuntime> ghost_;
  std::size_t frameRun_ = 0;
  std::uint32_t inRun_ = 0;
  Ref<GameObject> ghostBike_;
  Ref<GameObject> rider_;
  Ref<ui::Text> label_;
  std::vector<Mirrored> mirror_;
  float lead_ = 0;
  int shownLead_ = -1000000;
};

}  // namespace mopo
