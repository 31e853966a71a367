/*
 * Carries a pose from the owner's object to its copies, with one serialize method for both
 * directions. Writing takes the current pose and sends six floats; reading takes the same six in
 * the same order and pushes a sample into the buffer, which update then asks for the pose at the
 * current service time to place the copy. start must come first: it finds the view, the network
 * and the body the other methods use, and registers for streaming.
 */
#include "engine/net/rooms/TransformView.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/net/rooms/RoomNetwork.h"
#include "engine/physics/Rigidbody2D.h"

namespace mopo::net::rooms {

const TypeInfo& TransformView::staticType() {
  static const TypeInfo info = TypeBuilder<TransformView>("TransformView")
                                   .field("delaySeconds", &TransformView::delaySeconds)
                                   .field("maxExtrapolationSeconds", &TransformView::maxExtrapolationSeconds)
                                   .build();
  return info;
}

void TransformView::start() {
  view_ = gameObject().getComponentInParent<NetworkedView>();
  network_ = engine().services().get<RoomNetwork>();
  body_ = gameObject().getComponent<Rigidbody2D>();
  // The two delays go into the buffer here and nowhere else, so they must be set before start.
  buffer_ = PoseBuffer(delaySeconds, maxExtrapolationSeconds);
  if (!view_) {
    log::warning("TransformView on " + gameObject().name() + " has no NetworkedView to stream through");
    return;
  }
  view_->observe(this);
  if (!view_->isMine() && body_) body_->setBodyType(BodyType2D::Kinematic);
}

PoseSample TransformView::current() const {
  PoseSample s;
  if (body_) {
    const Vec2 p = body_->position();
    const Vec2 v = body_->velocity();
    s.x = p.x;
    s.y = p.y;
    s.angle = body_->rotation();
    s.vx = v.x;
    s.vy = v.y;
    s.spin = body_->angularVelocity();
  } else {
    const Vec3 p = gameObject().position();
    s.x = p.x;
    s.y = p.y;
    s.angle = gameObject().rotationZ();
  }
  return s;
}

void TransformView::serialize(StreamRecord& stream, const StreamInfo& info) {
  if (stream.isWriting()) {
    PoseSample s = current();
    s.time = info.sentTime;
    const bool owner = view_ && view_->isMine();
    // Without a body the velocity is what the object moved since the last record.
    if (!body_ && sentOnce_ && s.time > lastSent_.time) {
      // Moving from x = 2 to 2.5 in 0.1 s gives vx = 5. The time test above keeps dt above zero,
      // and the first record has no earlier pose to measure from.
      const float dt = static_cast<float>(s.time - lastSent_.time);
      s.vx = (s.x - lastSent_.x) / dt;
      s.vy = (s.y - lastSent_.y) / dt;
    }
    if (owner) {
      lastSent_ = s;
      sentOnce_ = true;
    }
    stream.writeFloat(s.x);
    stream.writeFloat(s.y);
    stream.writeFloat(s.angle);
    stream.writeFloat(s.vx);
    stream.writeFloat(s.vy);
    stream.writeFloat(s.spin);
    return;
  }
  PoseSample s;
  s.time = info.sentTime;
  s.x = stream.readFloat();
  s.y = stream.readFloat();
  s.angle = stream.readFloat();
  s.vx = stream.readFloat();
  s.vy = stream.readFloat();
  s.spin = stream.readFloat();
  // A record that ends early is dropped whole, so a half-read pose never reaches the buffer.
  if (stream.ok()) buffer_.push(s);
}

void TransformView::update() {
  if (!view_ || view_->isMine() || !network_) return;
  const std::optional<PoseSample> pose = buffer_.at(network_->serviceTime());
  if (!pose) return;
  // Records carry no z, so the copy keeps its own depth.
  const float z = gameObject().position().z;
  gameObject().setPose({pose->x, pose->y, z}, pose->angle);
  if (body_) {
    body_->setVelocity({pose->vx, pose->vy});
    body_->setAngularVelocity(pose->spin);
  }
}

}  // namespace mopo::net::rooms
