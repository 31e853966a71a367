#pragma once
// Base of the 2D joints. A joint sits on the object of one body (its own Rigidbody2D) and ties it to a
// connected body, or to the world when connected to nothing. connect() (re)creates the Box2D joint; the
// joint goes when either body or the component goes, and is not remade until connect() is called again.
//
// Anchors are points in each body's own frame (metres, unscaled). With autoConfigureConnectedAnchor
// (the default) the connected anchor is taken, at connect time, as the point of the connected body that
// lies under the own anchor; setting a connected anchor turns that off. Connected to the world, the
// connected anchor is a world point.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics/Rigidbody2D.h"

class b2Body;
class b2Joint;
class b2World;
struct b2Vec2;

namespace mopo {

class PhysicsWorld;

// A joint motor. Speed is the connected body's angular velocity relative to the own body, in degrees
// per second, counter-clockwise positive (Box2D's convention). So for a bike facing +x a NEGATIVE
// speed (clockwise) rolls its wheels forward toward +x. Torque in newton-metres.
struct JointMotor2D {
  float motorSpeed = 0;
  float maxMotorTorque = 10000;
  bool operator==(const JointMotor2D&) const = default;
};

class Joint2D : public Component {
 public:
  ~Joint2D() override;

  // Ties this object's body to `other` (nullptr: to the world) and builds the Box2D joint.
  void connect(Rigidbody2D* other);
  Rigidbody2D* connectedBody() const { return connected_.get(); }
  Rigidbody2D* attachedRigidbody() const { return own_.get(); }
  bool isConnected() const { return joint_ != nullptr; }

  Vec2 anchor() const { return anchor_; }
  void setAnchor(Vec2 local);
  Vec2 connectedAnchor() const { return connectedAnchor_; }
  void setConnectedAnchor(Vec2 local);
  bool autoConfigureConnectedAnchor() const { return autoConnectedAnchor_; }
  void setAutoConfigureConnectedAnchor(bool on);
  // Whether the two bodies still collide with each other (off by default).
  bool enableCollision() const { return enableCollision_; }
  void setEnableCollision(bool on);

  // For the physics layer.
  b2Joint* joint() const { return joint_; }

 protected:
  Joint2D() = default;
  void onAttach() override;

  // Builds the Box2D joint between a (own) and b, anchors in each body's frame.
  virtual b2Joint* createJoint(b2World& world, b2Body& a, b2Body& b, const b2Vec2& localA,
                               const b2Vec2& localB) = 0;
  // Springs set from the bodies' masses are recomputed when a mass changes.
  virtual void refreshSpring() {}
  // Re-creates the joint if it was built; setters of creation-time settings call it.
  void rebuild();
  PhysicsWorld& physicsWorld() const { return *world_; }

 private:
  friend class PhysicsWorld;
  bool build();
  void destroyJoint();
  void jointLost();

  PhysicsWorld* world_ = nullptr;
  b2Joint* joint_ = nullptr;
  Ref<Rigidbody2D> own_;
  Ref<Rigidbody2D> connected_;
  bool toWorld_ = false;
  bool wanted_ = false;  // connect() was called and not undone by a body going
  bool pending_ = false;
  bool warnedNoBody_ = false;
  Vec2 anchor_;
  Vec2 connectedAnchor_;
  bool autoConnectedAnchor_ = true;
  bool enableCollision_ = false;
};

}  // namespace mopo
