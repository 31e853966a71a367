#pragma once
// Base of the 2D colliders. A collider attaches to the Rigidbody2D on its object or on the nearest
// ancestor; without one it gets a static body of its own at its object's pose (moved with the object).
// Its outline is given in its own object's space and carried into the body's frame through the
// transform chain, scale included (the body object's own scale too, since bodies have none).
//
// A trigger on a body of its own (a coin, a canister) that moves is carried along in Box2D only when a
// dynamic body could reach it or a query looks its way: contacts and casts come out the same, and a
// track full of bobbing pickups costs the broad-phase nothing while the bike is elsewhere.
//
// Shape setters rebuild the collider at once, which ends its current contacts and lets them begin
// again on the next step. A collider whose object is inactive or whose component is disabled collides
// with nothing and is skipped by line casts.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/physics/Bounds2D.h"
#include "engine/physics/Frame2D.h"

class b2Body;
class b2Fixture;
class b2Shape;

namespace mopo {

enum class TransformChange;
class PhysicsWorld;
class PoseWatch;
class Rigidbody2D;

class Collider2D : public Component {
 public:
  ~Collider2D() override;

  // A trigger (a Box2D sensor) reports enter/exit but does not push.
  bool isTrigger() const { return trigger_; }
  void setTrigger(bool on);
  float friction() const { return friction_; }
  void setFriction(float f);
  float bounciness() const { return bounciness_; }  // restitution, 0..1
  void setBounciness(float b);
  float density() const { return density_; }  // kg per square metre
  void setDensity(float d);

  // The Rigidbody2D this collider moves with; null when it sits on a static body of its own.
  Rigidbody2D* attachedRigidbody() const { return rigidbody_; }
  // World bounding box of the current shape (the object's position when it has none).
  Bounds2D bounds() const;
  bool overlapPoint(Vec2 worldPoint) const;

  // For a moving trigger whose owner knows where it can go (a bobbing coin): until cleared, the
  // object's origin stays inside `range` (world units) through its moves. While its pose waits for
  // Box2D, the check before each step then looks at the range alone and reads the object only when
  // something could reach the range.
  // A source may leave the object behind while nothing would see it: it is asked to bring the
  // object to where it is now before the pose is read, and told whether Box2D is waiting for one.
  class PoseSource {
   public:
    virtual void refreshPose() = 0;
    virtual void poseWaiting(bool waiting) = 0;

   protected:
    ~PoseSource() = default;
  };
  void setMoveRange(const Bounds2D& range, PoseSource* source = nullptr);
  void clearMoveRange();  // the source too
  const Bounds2D* moveRange() const { return hasRange_ ? &range_ : nullptr; }

  // Rebuilds the shape from the object's current place relative to its body. Needed only after moving
  // the collider's object relative to its body other than through its transform setters.
  void refreshShape();

  // For the physics layer.
  const std::vector<b2Fixture*>& fixtures() const { return fixtures_; }
  b2Body* body() const { syncPose(); return body_; }
  bool collides() const { return filterActive_; }
  int filterLayer() const { return layer_; }

 protected:
  Collider2D() = default;
  void onAttach() override;

  // Adds this collider's shapes; `toBody` maps the collider object's space into the body's frame.
  virtual void buildShapes(const Frame2D& toBody) = 0;
  // For buildShapes: one Box2D shape, already in the body's frame.
  void addShape(const b2Shape& shape);
  // For buildShapes: a convex outline in the body's frame; cut into pieces Box2D can take when it has
  // too many points, replaced by its hull (with a warning) when it is not convex.
  void addConvex(std::vector<Vec2> bodyPoints);
  // Rebuilds when attached; shape setters call it.
  void rebuild();

 private:
  friend class PhysicsWorld;
  friend class PoseWatch;

  void attach();
  void release();
  void detach();
  void createFixtures();
  void destroyFixtures();
  void reshape();
  // Where the object now is, for a body of its own; Box2D learns it at once or, for a trigger, later.
  void notePose(TransformChange change);
  Vec2 notedPosition() const;
  // Keeps a body of its own where Box2D has it until the next sync (its shapes were refilled).
  void holdPose();
  void queueHeldPose();
  // Brings a body of its own to the noted pose.
  void syncPose() const;
  bool posePending() const { return posePending_; }
  void setPosePending(bool pending) const;
  void measureReach();
  void forgetBody();
  void transformSet(TransformChange change);
  void syncFilter();
  Frame2D frameToBody() const;

  // What the pending-pose checks read, first and together: they walk every waiting pickup each step.
  b2Body* body_ = nullptr;
  mutable bool posePending_ = false;
  bool heldEnabled_ = false;
  bool ownBody_ = false;
  bool trigger_ = false;
  float reach_ = 0;  // how far the shapes extend from the body's origin, at any angle
  float heldX_ = 0, heldY_ = 0;  // Box2D's pose of the body while a new one is pending
  float pendingAngle_ = 0;
  bool hasRange_ = false;
  Bounds2D range_;
  PoseSource* source_ = nullptr;

  PhysicsWorld* world_ = nullptr;
  PoseWatch* watch_ = nullptr;  // the watch on this collider's object, told when a pose pends or lands
  Rigidbody2D* rigidbody_ = nullptr;
  bool pendingAttach_ = false;
  std::uint32_t hierarchySeen_ = 0;  // the scene's hierarchy version rigidbody_ was found under
  std::vector<b2Fixture*> fixtures_;
  // While reshaping: the fixtures addShape may refill in place, and how many it has taken.
  std::vector<b2Fixture*>* refill_ = nullptr;
  std::size_t refilled_ = 0;
  Frame2D frame_;
  float friction_ = 0.4f;
  float bounciness_ = 0.f;
  float density_ = 1.f;
  bool filterActive_ = true;
  int layer_ = 0;
  bool warnedConcave_ = false;
};

// Adds the fields every collider shows for inspection to a collider type's TypeBuilder.
template <class T>
TypeBuilder<T>& colliderFields(TypeBuilder<T>& b) {
  return b.readonly("isTrigger", [](const T& c) { return Value(c.isTrigger()); })
      .readonly("friction", [](const T& c) { return Value(c.friction()); })
      .readonly("bounciness", [](const T& c) { return Value(c.bounciness()); })
      .readonly("density", [](const T& c) { return Value(c.density()); })
      .readonly("attached", [](const T& c) { return Value(c.attachedRigidbody() != nullptr); })
      .readonly("boundsMin", [](const T& c) { return Value(c.bounds().min); })
      .readonly("boundsMax", [](const T& c) { return Value(c.bounds().max); });
}

}  // namespace mopo
