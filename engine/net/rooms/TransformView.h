#pragma once
// Streams an object's pose: the owner sends position, rotation and velocity (its physics body's when
// the object has one, else its transform's, with the velocity measured between sends); a copy shows
// the pose smoothly from a short buffer (PoseBuffer: drawn a little in the past, between the samples
// around that moment, carried on with the last velocity when a record is late). A copy's body is made
// kinematic and given the streamed velocity, so it pushes what it meets and is never pushed.
//
// It observes itself on the NetworkedView of its object or the nearest parent that has one, at start,
// so a template only adds it:  bike.addComponent<net::rooms::TransformView>();
// A record of it is six floats: x, y, angle (degrees), vx, vy, spin (degrees per second).
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/net/rooms/NetworkedView.h"
#include "engine/net/rooms/PoseBuffer.h"

namespace mopo {
class Rigidbody2D;
}

namespace mopo::net::rooms {

class TransformView : public Component, public Observed {
  MOPO_COMPONENT(TransformView)

 public:
  // How far behind the newest record a copy is drawn, and how long it is carried on past it.
  float delaySeconds = 0.1f;
  float maxExtrapolationSeconds = 0.25f;

  void start() override;
  void update() override;
  void serialize(StreamRecord& stream, const StreamInfo& info) override;

  // The poses received so far (copies only).
  const PoseBuffer& buffer() const { return buffer_; }

 private:
  PoseSample current() const;

  Ref<NetworkedView> view_;
  Rigidbody2D* body_ = nullptr;
  RoomNetwork* network_ = nullptr;
  PoseBuffer buffer_;
  // Owner without a body: the last pose sent, to measure the velocity.
  PoseSample lastSent_;
  bool sentOnce_ = false;
};

}  // namespace mopo::net::rooms
