#pragma once
// A Box2D body driven by physics. The body is created as soon as the component is added, at its
// object's world pose, so a template can set mass or connect joints right away; it goes with the
// component. After every physics step the object follows the body; setting the object's transform
// from outside (or an ancestor's) teleports the body, keeping its velocity. A body whose object is
// inactive, or whose component is disabled, is taken out of the simulation until it is active again.
//
// Units: metres, kilograms, seconds. Angles and angular speeds are degrees (counter-clockwise
// positive); forces are newtons and torques newton-metres, as Box2D takes them.
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class b2Body;

namespace mopo {

class PhysicsWorld;

enum class BodyType2D { Dynamic, Kinematic, Static };
enum class Interpolation2D { None, Interpolate, Extrapolate };
enum class ForceMode2D { Force, Impulse };

// Freezing x or y zeroes that velocity component before every step and puts that coordinate back
// after it, so nothing (gravity, contacts, joints) can move the body along it. Freezing rotation is
// Box2D's fixed rotation. All three together hold the body exactly still; clearing them wakes it and
// it moves on from where it was.
struct BodyConstraints2D {
  bool freezeX = false;
  bool freezeY = false;
  bool freezeRotation = false;
  bool operator==(const BodyConstraints2D&) const = default;
};

// A body pose for drawing: the origin of the body in world units and its angle in degrees.
struct Pose2D {
  Vec2 position;
  float degrees = 0;
};

class Rigidbody2D : public Component {
  MOPO_COMPONENT(Rigidbody2D)

 public:
  explicit Rigidbody2D(BodyType2D type = BodyType2D::Dynamic) : type_(type) {}
  ~Rigidbody2D() override;

  BodyType2D bodyType() const { return type_; }
  void setBodyType(BodyType2D type);

  // Motion.
  Vec2 velocity() const;
  void setVelocity(Vec2 v);
  float angularVelocity() const;  // degrees per second
  void setAngularVelocity(float degreesPerSecond);
  Vec2 getPointVelocity(Vec2 worldPoint) const;
  Vec2 position() const;  // body origin, world
  float rotation() const; // degrees, continuous (not wrapped)

  // Damping: drag is Box2D's linear damping, angularDrag its angular damping.
  float drag() const;
  void setDrag(float d);
  float angularDrag() const;
  void setAngularDrag(float d);
  float gravityScale() const;
  void setGravityScale(float s);

  // Mass. Colliders give the mass from their density until it is set here; a set mass (or centre, or
  // inertia) then stays when colliders change. Setting the mass keeps the centre of mass and scales
  // the rotational inertia by the same factor.
  float mass() const;
  void setMass(float kg);
  Vec2 centreOfMass() const;  // in the body's frame
  void setCentreOfMass(Vec2 local);
  Vec2 worldCentreOfMass() const;
  float inertia() const;  // about the centre of mass, kg m^2
  void setInertia(float kgm2);

  // Forces, applied over the next step (Force) or at once (Impulse). Each wakes the body.
  // addTorque takes newton-metres; counter-clockwise positive. A torque T turns the body's angular
  // velocity by T / inertia() radians per second each second.
  void addForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
  void addForceAtPosition(Vec2 force, Vec2 worldPoint, ForceMode2D mode = ForceMode2D::Force);
  void addTorque(float torque, ForceMode2D mode = ForceMode2D::Force);

  BodyConstraints2D constraints() const { return constraints_; }
  void setConstraints(BodyConstraints2D c);

  // Continuous collision against other moving bodies (fast small things).
  bool isBullet() const;
  void setBullet(bool on);

  // Drawing only: how a drawer places the body between steps. alpha is the fraction of a step that
  // has passed since the last one (0..1).
  Interpolation2D interpolation() const { return interpolation_; }
  void setInterpolation(Interpolation2D mode);
  Pose2D drawPose(float alpha) const;

  bool isAwake() const;
  void wakeUp();
  void sleep();
  // Taking part in the simulation (object active and component enabled).
  bool isSimulated() const { return simulated_; }

  // For the physics layer: the Box2D body (never null while the component lives).
  b2Body* body() const { return body_; }

  // For the physics layer: called after colliders change this body's fixtures.
  void refreshMass();

 protected:
  void onAttach() override;

 private:
  friend class PhysicsWorld;
  friend class PoseWatch;

  void createBody();
  void destroyBody();
  bool applyMassOverrides();  // false (and nothing applied) when Box2D could not take the result
  void transformSet();
  void syncSimulated();
  void beforeStep();
  void afterStep();
  void writeBack(unsigned stamp);
  void holdFrozenAxes();
  void rememberPose();

  PhysicsWorld* world_ = nullptr;
  b2Body* body_ = nullptr;
  BodyType2D type_;
  BodyConstraints2D constraints_;
  Interpolation2D interpolation_ = Interpolation2D::None;
  std::optional<float> massOverride_;
  std::optional<Vec2> centreOverride_;
  bool centreRefused_ = false;
  std::optional<float> inertiaOverride_;
  // Mass data from the colliders' densities alone.
  float baseMass_ = 1;
  Vec2 baseCentre_;
  float baseInertia_ = 0;
  Vec2 frozenPosition_;
  bool simulated_ = true;

  // Write-back: the pose last given to the object, and the step it was given in.
  Vec2 writtenPosition_;
  float writtenAngle_ = 0;
  unsigned writtenStamp_ = 0;
  Rigidbody2D* ancestorBody_ = nullptr;  // nearest body further up the hierarchy
  int depth_ = 0;

  // Interpolation: the pose before the last step.
  Vec2 previousPosition_;
  float previousAngle_ = 0;
};

}  // namespace mopo
