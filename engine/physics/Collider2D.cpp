#include "engine/physics/Collider2D.h"

#include <algorithm>
#include <cmath>

#include <box2d/box2d.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Box2DConvert.h"
#include "engine/physics/ConvexOutline.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PoseWatch.h"
#include "engine/physics/Rigidbody2D.h"

namespace mopo {

Collider2D::~Collider2D() {
  if (!world_) return;
  detach();
  world_->removeCollider(*this);
}

void Collider2D::onAttach() {
  world_ = &scene().physics();
  world_->addCollider(*this);
  attach();
}

// ---- attachment --------------------------------------------------------------------------------------

void Collider2D::attach() {
  pendingAttach_ = false;
  GameObject& o = gameObject();
  rigidbody_ = o.getComponentInParent<Rigidbody2D>();
  hierarchySeen_ = o.scene().hierarchyVersion();
  if (rigidbody_) {
    body_ = rigidbody_->body();
    ownBody_ = false;
  } else {
    b2BodyDef def;  // static, at the object's pose
    def.position = toB2(o.position().xy());
    def.angle = o.rotationZ() * kDegToRad;
    def.enabled = enabled && o.activeInHierarchy();
    body_ = world_->world().CreateBody(&def);
    ownBody_ = true;
  }
  world_->watchCollider(*this);
  createFixtures();
}

void Collider2D::release() {
  setPosePending(false);
  destroyFixtures();
  if (ownBody_ && body_) world_->world().DestroyBody(body_);
  body_ = nullptr;
  rigidbody_ = nullptr;
  ownBody_ = false;
}

void Collider2D::detach() {
  release();
  world_->unwatchCollider(*this);
}

void Collider2D::forgetBody() {
  // The body is about to be destroyed with its fixtures; find another on the next step.
  fixtures_.clear();
  body_ = nullptr;
  rigidbody_ = nullptr;
  world_->queueAttach(*this);
}

Frame2D Collider2D::frameToBody() const {
  const GameObject& bodyObject = rigidbody_ ? rigidbody_->gameObject() : gameObject();
  Frame2D bodyPose = Frame2D::rigid(bodyObject.position().xy(), bodyObject.rotationZ() * kDegToRad);
  return bodyPose.inverse() * Frame2D::fromAffine(gameObject().localToWorld());
}

void Collider2D::createFixtures() {
  GameObject& o = gameObject();
  filterActive_ = enabled && o.activeInHierarchy();
  layer_ = o.layer();
  frame_ = frameToBody();
  buildShapes(frame_);
  measureReach();
  if (rigidbody_) rigidbody_->refreshMass();
}

void Collider2D::destroyFixtures() {
  if (!body_) return;
  for (b2Fixture* f : fixtures_) body_->DestroyFixture(f);
  bool had = !fixtures_.empty();
  fixtures_.clear();
  if (had && rigidbody_) rigidbody_->refreshMass();
}

void Collider2D::rebuild() {
  if (!body_) return;
  syncPose();
  destroyFixtures();
  createFixtures();
}

void Collider2D::refreshShape() { rebuild(); }

void Collider2D::reshape() {
  // A scaled or turned collider keeps its fixtures where the pieces stay the same kind, so its
  // contacts and trigger overlaps carry on as they would for any moving shape.
  if (!body_) return;
  std::vector<b2Fixture*> old;
  old.swap(fixtures_);
  refill_ = &old;
  refilled_ = 0;
  frame_ = frameToBody();
  buildShapes(frame_);
  refill_ = nullptr;
  measureReach();
  for (std::size_t i = refilled_; i < old.size(); ++i) body_->DestroyFixture(old[i]);
  // Refilled shapes need fresh bounds in the broad-phase; a teleport to where the body is does that.
  // A trigger on a body of its own (a collected coin shrinking) waits for it like for a move: Box2D's
  // bounds are those of the shapes it had until then, but pairs are judged by the shapes themselves.
  if (ownBody_ && trigger_) holdPose();
  else if (posePending_) syncPose();
  else if (refilled_ > 0) body_->SetTransform(body_->GetPosition(), body_->GetAngle());
  if (rigidbody_) rigidbody_->refreshMass();
}

namespace {

// Copies a shape's geometry into a fixture's own shape of the same kind; false for kinds that own
// memory (chains) or differ.
bool refillShape(b2Fixture& f, const b2Shape& shape) {
  b2Shape* own = f.GetShape();
  if (own->GetType() != shape.GetType()) return false;
  switch (shape.GetType()) {
    case b2Shape::e_circle:
      *static_cast<b2CircleShape*>(own) = static_cast<const b2CircleShape&>(shape);
      return true;
    case b2Shape::e_polygon:
      *static_cast<b2PolygonShape*>(own) = static_cast<const b2PolygonShape&>(shape);
      return true;
    case b2Shape::e_edge:
      *static_cast<b2EdgeShape*>(own) = static_cast<const b2EdgeShape&>(shape);
      return true;
    default:
      return false;
  }
}

}  // namespace

void Collider2D::addShape(const b2Shape& shape) {
  if (refill_ && refilled_ < refill_->size() && refillShape(*(*refill_)[refilled_], shape)) {
    fixtures_.push_back((*refill_)[refilled_++]);
    return;
  }
  b2FixtureDef def;
  def.shape = &shape;
  def.density = density_;
  def.friction = friction_;
  def.restitution = bounciness_;
  def.isSensor = trigger_;
  def.userData.pointer = reinterpret_cast<std::uintptr_t>(this);
  fixtures_.push_back(body_->CreateFixture(&def));
}

void Collider2D::addConvex(std::vector<Vec2> bodyPoints) {
  if (bodyPoints.size() >= 3 && !isConvex(bodyPoints) && !warnedConcave_) {
    warnedConcave_ = true;
    log::warning("collider outline on " + gameObject().name() + " is not convex; using its convex hull");
  }
  std::vector<Vec2> hull = convexHull(std::move(bodyPoints), 0.5f * b2_linearSlop);
  if (hull.size() < 3) {
    log::warning("collider on " + gameObject().name() + " encloses no area; it has no shape");
    return;
  }
  std::vector<b2Vec2> pts;
  for (const std::vector<Vec2>& piece : splitConvex(hull, b2_maxPolygonVertices)) {
    pts.clear();
    for (Vec2 p : piece) pts.push_back(toB2(p));
    b2PolygonShape shape;
    shape.Set(pts.data(), static_cast<int32>(pts.size()));
    addShape(shape);
  }
}

// ---- following the object ----------------------------------------------------------------------------

void Collider2D::transformSet(TransformChange change) {
  if (!body_) return;
  // A trigger already waiting for its new pose reads it when it is wanted: a bobbing coin's every step
  // stops here. What the world noted of where it reaches is out of date now.
  // A ranged one moves within its range, which is what the world checks.
  if (posePending_ && change == TransformChange::Moved) {
    if (!hasRange_) world_->notePendingChanged(*this, false);
    return;
  }
  if (posePending_) world_->notePendingChanged(*this, hasRange_);
  // Moved under another body (or out from under one)? Only a reparenting can do that (bodies coming
  // and going are handled by the world), so the search up the hierarchy runs only after one.
  if (scene().hierarchyVersion() != hierarchySeen_) {
    hierarchySeen_ = scene().hierarchyVersion();
    if (gameObject().getComponentInParent<Rigidbody2D>() != rigidbody_) {
      release();  // keeps the watch: we are being called from it
      attach();
      return;
    }
  }
  if (ownBody_) {
    notePose(change);
    // A moved static piece (a bobbing coin) keeps its shapes: only its body's pose changes.
    if (change == TransformChange::Moved) return;
  }
  if (!frameToBody().nearlyEquals(frame_)) reshape();
}

void Collider2D::notePose(TransformChange change) {
  // A move keeps the angle: the one already noted, or the body's.
  if (change == TransformChange::Reshaped) pendingAngle_ = gameObject().rotationZ() * kDegToRad;
  else if (!posePending_) pendingAngle_ = body_->GetAngle();
  // Solid pieces push and are met by continuous collision: Box2D must always know where they are.
  if (!trigger_) {
    body_->SetTransform(toB2(notedPosition()), pendingAngle_);
    return;
  }
  if (!posePending_) queueHeldPose();
}

Vec2 Collider2D::notedPosition() const {
  // Where the object now stands is the pose to give Box2D: a waiting trigger reads it when it is
  // wanted instead of keeping a copy of every write (most of which it no longer even hears).
  if (source_) source_->refreshPose();
  return gameObject().localToWorld().t.xy();
}

void Collider2D::queueHeldPose() {
  // Box2D's pose and enabled state stay as they are until the sync (which also runs before any enable
  // or disable), so they are read once here rather than on every check.
  heldX_ = body_->GetPosition().x;
  heldY_ = body_->GetPosition().y;
  heldEnabled_ = body_->IsEnabled();
  setPosePending(true);
  world_->queuePose(*this);
}

void Collider2D::holdPose() {
  if (posePending_) return;
  pendingAngle_ = body_->GetAngle();
  queueHeldPose();
}

void Collider2D::setMoveRange(const Bounds2D& range, PoseSource* source) {
  hasRange_ = true;
  range_ = range;
  source_ = source;
  if (source_) source_->poseWaiting(posePending_);
  if (posePending_) world_->notePendingChanged(*this, hasRange_);
}

void Collider2D::clearMoveRange() {
  if (!hasRange_) return;
  hasRange_ = false;
  source_ = nullptr;
  if (posePending_) world_->notePendingChanged(*this, true);  // its entry is still a ranged one
}

void Collider2D::setPosePending(bool pending) const {
  if (pending == posePending_) return;
  posePending_ = pending;
  if (world_) world_->countPending(pending);
  if (source_) source_->poseWaiting(pending);
  if (watch_) watch_->refreshQuiet();
}

void Collider2D::syncPose() const {
  if (!posePending_) return;
  // Read while still pending, so a source bringing its object up to date is not heard as a new move.
  const Vec2 at = body_ ? notedPosition() : Vec2{};
  setPosePending(false);
  if (!body_) return;
  body_->SetTransform(toB2(at), pendingAngle_);
}

void Collider2D::measureReach() {
  if (posePending_) world_->notePendingChanged(*this, hasRange_);
  reach_ = 0;
  const b2Transform origin(b2Vec2_zero, b2Rot(0.f));
  for (const b2Fixture* f : fixtures_) {
    const b2Shape* shape = f->GetShape();
    for (int32 i = 0; i < shape->GetChildCount(); ++i) {
      b2AABB box;
      shape->ComputeAABB(&box, origin, i);
      const float x = std::max(std::fabs(box.lowerBound.x), std::fabs(box.upperBound.x));
      const float y = std::max(std::fabs(box.lowerBound.y), std::fabs(box.upperBound.y));
      reach_ = std::max(reach_, std::sqrt(x * x + y * y));
    }
  }
}

void Collider2D::syncFilter() {
  const GameObject& o = gameObject();
  bool active = enabled && o.activeInHierarchy();
  int layer = o.layer();
  if (active == filterActive_ && layer == layer_) return;
  filterActive_ = active;
  layer_ = layer;
  for (b2Fixture* f : fixtures_) f->Refilter();
  if (ownBody_ && body_) {
    syncPose();  // a body coming back makes its broad-phase bounds where it stands
    body_->SetEnabled(active);
  }
}

// ---- material ----------------------------------------------------------------------------------------

void Collider2D::setTrigger(bool on) {
  if (on == trigger_) return;
  trigger_ = on;
  rebuild();  // fresh contacts, so enter and exit agree on what kind of pair it was
}

namespace {

// Touching pairs mix friction and restitution when they begin; mix them again.
void remixContacts(b2Body* body, const std::vector<b2Fixture*>& fixtures) {
  if (!body) return;
  for (b2ContactEdge* e = body->GetContactList(); e; e = e->next) {
    b2Contact* c = e->contact;
    for (b2Fixture* f : fixtures)
      if (c->GetFixtureA() == f || c->GetFixtureB() == f) {
        c->ResetFriction();
        c->ResetRestitution();
      }
  }
}

}  // namespace

void Collider2D::setFriction(float f) {
  friction_ = f;
  for (b2Fixture* fx : fixtures_) fx->SetFriction(f);
  remixContacts(body_, fixtures_);
}

void Collider2D::setBounciness(float b) {
  bounciness_ = b;
  for (b2Fixture* fx : fixtures_) fx->SetRestitution(b);
  remixContacts(body_, fixtures_);
}

void Collider2D::setDensity(float d) {
  density_ = d;
  for (b2Fixture* fx : fixtures_) fx->SetDensity(d);
  if (rigidbody_) rigidbody_->refreshMass();
}

// ---- queries -----------------------------------------------------------------------------------------

Bounds2D Collider2D::bounds() const {
  syncPose();
  bool any = false;
  Bounds2D out;
  for (const b2Fixture* f : fixtures_) {
    const b2Shape* s = f->GetShape();
    for (int32 i = 0; i < s->GetChildCount(); ++i) {
      b2AABB child;
      s->ComputeAABB(&child, body_->GetTransform(), i);
      Vec2 lo = fromB2(child.lowerBound), hi = fromB2(child.upperBound);
      if (!any) out = {lo, hi};
      out.min = {std::min(out.min.x, lo.x), std::min(out.min.y, lo.y)};
      out.max = {std::max(out.max.x, hi.x), std::max(out.max.y, hi.y)};
      any = true;
    }
  }
  if (!any) {
    Vec2 p = gameObject().position().xy();
    return {p, p};
  }
  return out;
}

bool Collider2D::overlapPoint(Vec2 worldPoint) const {
  syncPose();
  for (const b2Fixture* f : fixtures_)
    if (f->TestPoint(toB2(worldPoint))) return true;
  return false;
}

}  // namespace mopo
