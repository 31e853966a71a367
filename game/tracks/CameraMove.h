#pragma once
// The riding camera: trails the followed bike with damped motion every physics step, plus the zoom
// toggle and the chat-line forwarder that are bound to controls on the same camera.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "game/online/OnlinePieces.h"
#include "game/ride/TrackPieces.h"

namespace mopo {

class Camera;
class FadeCamera;
class GameObject;
namespace ui {
class InputField;
}

class CameraMove : public Component, public FollowsBike, public FollowedBike {
  MOPO_COMPONENT(CameraMove)
 public:
  float damping = 1.5f;            // follow rate per second
  Vec2 offset{2.f, 1.f};           // aim relative to the followed object
  Ref<GameObject> player;          // the bike to follow; set by the bike's controller at its start
  float dynamicSpeed = 0.f;        // extra upward aim on top of offset.y
  int ratiois = 0;                 // zoom toggle: 0 wide (size 12), 1 close (size 6)

  void followBike(GameObject& bike) override { player = &bike; }
  GameObject* followedBike() const override { return player.get(); }

  void start() override;
  void fixedUpdate() override;

  void CalculateOffset();
  void changeratioo();
  void lahettaaviestii();

 private:
  Ref<Camera> camera_;
  Ref<ui::InputField> chatInput_;
};

}  // namespace mopo
