#pragma once
// A coin on a track: it bobs until collected, then flies up and left while shrinking and is removed in
// the 201st physics step after its collection.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collider2D.h"

namespace mopo {

namespace audio {
struct AudioClip;
}
class AudioSourceComponent;
class GameObject;

class kolikko : public Component, private Collider2D::PoseSource {
  class Sleepers;

  MOPO_COMPONENT(kolikko)
 public:
  ~kolikko() override;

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
  bool parentMoved() const;
  void bob(double seconds, bool always);
  // While out of view and waiting for Box2D anyway, a coin skips its moves; the physics layer asks for
  // the pose of the moment before it reads it.
  void refreshPose() override;
  void poseWaiting(bool waiting) override;
  // Out of view, waiting for Box2D and with its parent still: its steps have nothing to do until one
  // of those changes, so it sleeps through them.
  void rest();

  Ref<AudioSourceComponent> src_;
  Ref<Collider2D> trigger_;
  Bounds2D bobRange_;  // world box the waiting coin's origin bobs within
  const GameObject* parent_ = nullptr;  // and the pose of its parent it was measured under
  Vec3 parentAt_;
  float parentTurn_ = 0;
  bool poseWaiting_ = false;
  std::shared_ptr<Sleepers> sleepers_;  // this scene's resting coins, woken as the view comes near
  bool listed_ = false;                 // in sleepers_, at slot_
  std::size_t slot_ = 0;
};

}  // namespace mopo
