/*
 * Ties an object to a Box2D body and keeps the two in step. Attaching creates the body from the
 * object's pose; after that, transformSet carries poses set from outside into Box2D, and writeBack
 * carries simulated ones out to the object. The world runs beforeStep and afterStep around its own
 * step to hold frozen axes and note the pose that drawing blends from. Mass comes in two layers:
 * refreshMass reads what the fixtures give, and applyMassOverrides lays the set values on top. The
 * public side speaks degrees, Box2D radians.
 */
#include "engine/physics/Rigidbody2D.h"

#include <cmath>

#include <box2d/box2d.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Box2DConvert.h"
#include "engine/physics/PhysicsWorld.h"

namespace mopo {

namespace {

b2BodyType toB2(BodyType2D t) {
  switch (t) {
    case BodyType2D::Dynamic: return b2_dynamicBody;
    case BodyType2D::Kinematic: return b2_kinematicBody;
    case BodyType2D::Static: return b2_staticBody;
  }
  return b2_dynamicBody;
}

}  // namespace

const TypeInfo& Rigidbody2D::staticType() {
  static const TypeInfo t =
      TypeBuilder<Rigidbody2D>("Rigidbody2D")
          .readonly("bodyType", [](const Rigidbody2D& r) { return Value(static_cast<int>(r.bodyType())); })
          .readonly("position", [](const Rigidbody2D& r) { return Value(r.position()); })
          .readonly("rotation", [](const Rigidbody2D& r) { return Value(r.rotation()); })
          .readonly("velocity", [](const Rigidbody2D& r) { return Value(r.velocity()); })
          .readonly("angularVelocity", [](const Rigidbody2D& r) { return Value(r.angularVelocity()); })
          .readonly("mass", [](const Rigidbody2D& r) { return Value(r.mass()); })
          .readonly("centreOfMass", [](const Rigidbody2D& r) { return Value(r.centreOfMass()); })
          .readonly("inertia", [](const Rigidbody2D& r) { return Value(r.inertia()); })
          .readonly("gravityScale", [](const Rigidbody2D& r) { return Value(r.gravityScale()); })
          .readonly("drag", [](const Rigidbody2D& r) { return Value(r.drag()); })
          .readonly("angularDrag", [](const Rigidbody2D& r) { return Value(r.angularDrag()); })
          .readonly("isAwake", [](const Rigidbody2D& r) { return Value(r.isAwake()); })
          .readonly("isSimulated", [](const Rigidbody2D& r) { return Value(r.isSimulated()); })
          .op("wakeUp", &Rigidbody2D::wakeUp)
          .op("sleep", &Rigidbody2D::sleep)
          .op("setMass", &Rigidbody2D::setMass)
          .op("setGravityScale", &Rigidbody2D::setGravityScale)
          .op("setDrag", &Rigidbody2D::setDrag)
          .op("setAngularDrag", &Rigidbody2D::setAngularDrag)
          .op("setAngularVelocity", &Rigidbody2D::setAngularVelocity)
          .build();
  return t;
}

Rigidbody2D::~Rigidbody2D() { destroyBody(); }

// ---- life --------------------------------------------------------------------------------------------

void Rigidbody2D::onAttach() {
  // Set before createBody, which reaches the Box2D world and the mass flag through it.
  world_ = &scene().physics();
  createBody();
  world_->addBody(*this);
}

void Rigidbody2D::createBody() {
  GameObject& o = gameObject();
  b2BodyDef def;
  def.type = toB2(type_);
  def.position = toB2(o.position().xy());
  def.angle = o.rotationZ() * kDegToRad;
  // Noted so that syncSimulated can tell later whether the switch or the active state really
  // changed.
  simulated_ = enabled && o.activeInHierarchy();
  def.enabled = simulated_;
  def.userData.pointer = reinterpret_cast<std::uintptr_t>(this);
  body_ = world_->world().CreateBody(&def);
  frozenPosition_ = fromB2(def.position);
  // Counts the starting pose as already written, so the first writeBack does not touch an object
  // whose body has not moved.
  rememberPose();
  refreshMass();
}

void Rigidbody2D::destroyBody() {
  if (!body_) return;
  // Colliders let go first (they find a new body on the next step); joints go with the body.
  world_->removeBody(*this);
  // Comes after removeBody, which still needs the body pointer to strike it from the world's
  // lists. Joints destroyed along with the body are reported through the destruction listener
  // during this call.
  world_->world().DestroyBody(body_);
  body_ = nullptr;
}

void Rigidbody2D::setBodyType(BodyType2D type) {
  if (type == type_) return;
  type_ = type;
  // The world keeps a separate list of dynamic bodies, which has to be rebuilt.
  world_->markBodiesChanged();
  body_->SetType(toB2(type));
  // Box2D recomputes mass data from the fixtures when the type changes, so the set values must be
  // laid on again.
  refreshMass();
}

// ---- motion ------------------------------------------------------------------------------------------

Vec2 Rigidbody2D::velocity() const { return fromB2(body_->GetLinearVelocity()); }

void Rigidbody2D::setVelocity(Vec2 v) {
  if (constraints_.freezeX) v.x = 0;
  if (constraints_.freezeY) v.y = 0;
  body_->SetLinearVelocity(toB2(v));
}

float Rigidbody2D::angularVelocity() const { return body_->GetAngularVelocity() * kRadToDeg; }

void Rigidbody2D::setAngularVelocity(float degreesPerSecond) {
  // A fixed-rotation body would keep spinning at a set rate: its inertia never resists.
  if (constraints_.freezeRotation) return;
  body_->SetAngularVelocity(degreesPerSecond * kDegToRad);
}

Vec2 Rigidbody2D::getPointVelocity(Vec2 worldPoint) const {
  return fromB2(body_->GetLinearVelocityFromWorldPoint(toB2(worldPoint)));
}

Vec2 Rigidbody2D::position() const { return fromB2(body_->GetPosition()); }
// Not wrapped to one turn: a body that has spun one and a quarter turns from 0 reads 450.
float Rigidbody2D::rotation() const { return body_->GetAngle() * kRadToDeg; }

float Rigidbody2D::drag() const { return body_->GetLinearDamping(); }
void Rigidbody2D::setDrag(float d) { body_->SetLinearDamping(d); }
float Rigidbody2D::angularDrag() const { return body_->GetAngularDamping(); }
void Rigidbody2D::setAngularDrag(float d) { body_->SetAngularDamping(d); }
float Rigidbody2D::gravityScale() const { return body_->GetGravityScale(); }
void Rigidbody2D::setGravityScale(float s) { body_->SetGravityScale(s); }

bool Rigidbody2D::isBullet() const { return body_->IsBullet(); }
void Rigidbody2D::setBullet(bool on) { body_->SetBullet(on); }

bool Rigidbody2D::isAwake() const { return body_->IsAwake(); }
void Rigidbody2D::wakeUp() { body_->SetAwake(true); }
// Box2D also clears velocities and gathered forces here, so waking the body later does not resume
// its motion.
void Rigidbody2D::sleep() { body_->SetAwake(false); }

// ---- forces ------------------------------------------------------------------------------------------

void Rigidbody2D::addForce(Vec2 force, ForceMode2D mode) {
  // A force acts over the next step, an impulse changes velocity at once: 10 on a 2 kg dynamic
  // body adds 5 m/s as an impulse, but about 0.1 m/s as a force over a 0.02 s step.
  if (mode == ForceMode2D::Force) body_->ApplyForceToCenter(toB2(force), true);
  else body_->ApplyLinearImpulseToCenter(toB2(force), true);
}

void Rigidbody2D::addForceAtPosition(Vec2 force, Vec2 worldPoint, ForceMode2D mode) {
  if (mode == ForceMode2D::Force) body_->ApplyForce(toB2(force), toB2(worldPoint), true);
  else body_->ApplyLinearImpulse(toB2(force), toB2(worldPoint), true);
}

void Rigidbody2D::addTorque(float torque, ForceMode2D mode) {
  if (mode == ForceMode2D::Force) body_->ApplyTorque(torque, true);
  else body_->ApplyAngularImpulse(torque, true);
}

// ---- mass --------------------------------------------------------------------------------------------

float Rigidbody2D::mass() const { return body_->GetMass(); }

void Rigidbody2D::setMass(float kg) {
  // Written as a negation so that NaN is refused too.
  if (!(kg > 0.f)) {
    log::warning("mass of " + gameObject().name() + " must be above 0");
    return;
  }
  // A set inertia scales with the mass too; one taken from colliders is scaled in applyMassOverrides.
  float current = massOverride_ ? *massOverride_ : baseMass_;
  // Scales by the mass in effect until now, so it must run before the override is replaced: an
  // inertia set to 6 at 2 kg becomes 12 at 4 kg.
  if (inertiaOverride_ && current > 0.f) *inertiaOverride_ *= kg / current;
  massOverride_ = kg;
  applyMassOverrides();
}

Vec2 Rigidbody2D::centreOfMass() const { return fromB2(body_->GetLocalCenter()); }

void Rigidbody2D::setCentreOfMass(Vec2 local) {
  // Written so that NaN fails too; no body of the game is anywhere near this size.
  constexpr float kFarthest = 1000.f;
  if (!(std::fabs(local.x) <= kFarthest && std::fabs(local.y) <= kFarthest)) {
    // Once per body: a component may ask again every step.
    if (!centreRefused_) log::warning("centre of mass of " + gameObject().name() + " must lie within 1000 m of its origin");
    centreRefused_ = true;
    return;
  }
  // Kept so that a refused centre does not stay behind and make later mass changes fail as well.
  const std::optional<Vec2> before = centreOverride_;
  centreOverride_ = local;
  if (!applyMassOverrides()) {
    centreOverride_ = before;
    applyMassOverrides();
  }
}

Vec2 Rigidbody2D::worldCentreOfMass() const { return fromB2(body_->GetWorldCenter()); }

float Rigidbody2D::inertia() const {
  b2Vec2 c = body_->GetLocalCenter();
  // Box2D reports inertia about the body's origin; taking off m·|c|² gives it about the centre of
  // mass. With mass 2, centre (3, 0) and a reported 20, the result is 20 - 18 = 2.
  return body_->GetInertia() - body_->GetMass() * b2Dot(c, c);
}

void Rigidbody2D::setInertia(float kgm2) {
  if (!(kgm2 > 0.f)) {
    log::warning("inertia of " + gameObject().name() + " must be above 0");
    return;
  }
  inertiaOverride_ = kgm2;
  applyMassOverrides();
}

void Rigidbody2D::refreshMass() {
  // Drops mass data set earlier, so the base values come from the fixtures alone. Otherwise an
  // override would be read back as the base and scaled a second time.
  body_->ResetMassData();
  b2Vec2 c = body_->GetLocalCenter();
  baseMass_ = body_->GetMass();
  baseCentre_ = fromB2(c);
  baseInertia_ = body_->GetInertia() - baseMass_ * b2Dot(c, c);
  applyMassOverrides();
}

bool Rigidbody2D::applyMassOverrides() {
  // Ahead of the early return, because the fixtures' own mass may have changed even with nothing
  // overridden, and joint springs are refreshed from this flag.
  world_->markMassChanged();
  // Overrides on a body that is not dynamic stay stored; setBodyType applies them through
  // refreshMass once it becomes dynamic.
  if (type_ != BodyType2D::Dynamic || (!massOverride_ && !centreOverride_ && !inertiaOverride_)) return true;
  float m = baseMass_;
  Vec2 c = baseCentre_;
  float i = baseInertia_;
  if (centreOverride_) c = *centreOverride_;
  if (massOverride_) {
    // Same shape, different density: a base of 2 kg with inertia 3 gives 6 at 4 kg. An inertia set
    // outright replaces this below.
    if (m > 0.f) i *= *massOverride_ / m;
    m = *massOverride_;
  }
  if (inertiaOverride_) i = *inertiaOverride_;
  b2MassData md;
  md.mass = m;
  md.center = toB2(c);
  // The reverse of the shift in inertia(): 2 about the centre, with mass 2 and centre (3, 0), goes
  // in as 20.
  md.I = i > 0.f ? i + m * c.dot(c) : 0.f;  // Box2D takes inertia about the body origin
  // Box2D subtracts m·|c|² back out and asserts that the inertia left is positive; with the centre
  // far out the difference loses every digit of the body's own inertia, so that is refused here.
  if (md.I > 0.f && !(md.I - md.mass * b2Dot(md.center, md.center) > 0.f)) {
    // For example, mass 1 and inertia 0.01 with the centre 1000 m out: 1000000.01 rounds to
    // 1000000 as a float, and the difference is 0. The body keeps its previous mass data, and the
    // false result lets setCentreOfMass go back.
    log::warning("mass data of " + gameObject().name() + " leaves no rotational inertia; not applied");
    return false;
  }
  body_->SetMassData(&md);
  return true;
}

// ---- constraints -------------------------------------------------------------------------------------

void Rigidbody2D::setConstraints(BodyConstraints2D c) {
  if (c == constraints_) return;
  bool rotationChanged = c.freezeRotation != constraints_.freezeRotation;
  constraints_ = c;
  world_->markBodiesChanged();
  // Frozen axes are held where the body is now.
  frozenPosition_ = fromB2(body_->GetPosition());
  if (rotationChanged) {
    body_->SetFixedRotation(c.freezeRotation);  // resets Box2D's mass data
    refreshMass();
  }
  holdFrozenAxes();
  // A sleeping body would otherwise not react to an axis being released, for instance by starting
  // to fall.
  body_->SetAwake(true);
}

void Rigidbody2D::holdFrozenAxes() {
  b2Vec2 v = body_->GetLinearVelocity();
  bool changed = false;
  if (constraints_.freezeX && v.x != 0.f) v.x = 0.f, changed = true;
  if (constraints_.freezeY && v.y != 0.f) v.y = 0.f, changed = true;
  // Written only on a change, since Box2D wakes a body that is given a nonzero velocity; doing so
  // every step would keep one frozen on a single axis from falling asleep.
  if (changed) body_->SetLinearVelocity(v);
}

void Rigidbody2D::beforeStep() {
  if (interpolation_ == Interpolation2D::Interpolate) {
    previousPosition_ = fromB2(body_->GetPosition());
    previousAngle_ = body_->GetAngle();
  }
  // Clears speed that impulses have added along a frozen axis since the last step, before the
  // solver can use it.
  if (constraints_.freezeX || constraints_.freezeY) holdFrozenAxes();
}

void Rigidbody2D::afterStep() {
  if (!constraints_.freezeX && !constraints_.freezeY) return;
  b2Vec2 p = body_->GetPosition();
  // Gravity and contacts can still push the body along a frozen axis during the step. The drift is
  // undone here, before writeBack, so the object does not receive it.
  bool moved = (constraints_.freezeX && p.x != frozenPosition_.x) || (constraints_.freezeY && p.y != frozenPosition_.y);
  if (moved) {
    if (constraints_.freezeX) p.x = frozenPosition_.x;
    if (constraints_.freezeY) p.y = frozenPosition_.y;
    body_->SetTransform(p, body_->GetAngle());
  }
  holdFrozenAxes();
}

// ---- object <-> body ---------------------------------------------------------------------------------

void Rigidbody2D::transformSet() {
  GameObject& o = gameObject();
  b2Vec2 p = toB2(o.position().xy());
  // Keep the body's angle continuous so joint angles and limits do not jump by whole turns.
  float current = body_->GetAngle();
  // Takes the shortest turn from the current angle: with the body at 355 degrees and the object
  // set to 10, the difference of -345 becomes +15 and the target is 370.
  float target = current + std::remainder(o.rotationZ() * kDegToRad - current, 2.f * kPi);
  body_->SetTransform(p, target);
  // A new transform alone does not wake a body in Box2D, so a sleeping one would hang where it was
  // put.
  if (type_ != BodyType2D::Static) body_->SetAwake(true);
  // Moves the held position along; otherwise afterStep would pull a frozen body back to its old
  // place.
  frozenPosition_ = fromB2(p);
  rememberPose();
  // Blending restarts at the new pose, so a teleport is not drawn as a sweep across the gap.
  previousPosition_ = fromB2(p);
  previousAngle_ = target;
}

void Rigidbody2D::syncSimulated() {
  bool want = enabled && gameObject().activeInHierarchy();
  if (want == simulated_) return;
  simulated_ = want;
  body_->SetEnabled(want);
}

void Rigidbody2D::rememberPose() {
  writtenPosition_ = fromB2(body_->GetPosition());
  writtenAngle_ = body_->GetAngle();
}

void Rigidbody2D::writeBack(unsigned stamp) {
  const b2Vec2& p = body_->GetPosition();
  float a = body_->GetAngle();
  // Parents are written first, so an ancestor bearing this pass's stamp has just moved and carried
  // this object with it. The object must then be set again even if its own body stayed still.
  bool parentMoved = ancestorBody_ && ancestorBody_->writtenStamp_ == stamp;
  if (!parentMoved && p.x == writtenPosition_.x && p.y == writtenPosition_.y && a == writtenAngle_) return;
  writtenPosition_ = fromB2(p);
  writtenAngle_ = a;
  // Stamped only when written, which passes the news on to bodies further down.
  writtenStamp_ = stamp;
  gameObject().setWorldPose2D(writtenPosition_, a * kRadToDeg);
}

// ---- drawing -----------------------------------------------------------------------------------------

void Rigidbody2D::setInterpolation(Interpolation2D mode) {
  interpolation_ = mode;
  world_->markBodiesChanged();
  // Starts from the present pose, so switching modes does not blend from an outdated one.
  previousPosition_ = fromB2(body_->GetPosition());
  previousAngle_ = body_->GetAngle();
}

Pose2D Rigidbody2D::drawPose(float alpha) const {
  Vec2 p = fromB2(body_->GetPosition());
  float a = body_->GetAngle();
  switch (interpolation_) {
    case Interpolation2D::None: break;
    case Interpolation2D::Interpolate:
      // Draws between the last two steps: from 2 to 3 with alpha 0.25 gives 2.25. Angles can be
      // blended directly because the body's angle does not wrap.
      p = previousPosition_ + (p - previousPosition_) * alpha;
      a = previousAngle_ + (a - previousAngle_) * alpha;
      break;
    case Interpolation2D::Extrapolate: {
      // Runs ahead of the last step instead: at 5 m/s, alpha 0.5 and a 0.02 s step, the pose is
      // drawn 0.05 m further on.
      float t = alpha * world_->lastStepLength();
      p += fromB2(body_->GetLinearVelocity()) * t;
      a += body_->GetAngularVelocity() * t;
      break;
    }
  }
  return {p, a * kRadToDeg};
}

}  // namespace mopo
