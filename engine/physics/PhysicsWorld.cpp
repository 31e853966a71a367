#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <string>

#include <box2d/box2d.h>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Box2DConvert.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/ContactDelivery.h"
#include "engine/physics/ContactRecorder.h"
#include "engine/physics/Joint2D.h"
#include "engine/physics/PoseWatch.h"
#include "engine/physics/Rigidbody2D.h"

namespace mopo {

// Joints die with their bodies inside Box2D; their components must forget them.
class PhysicsWorld::Goodbye final : public b2DestructionListener {
 public:
  void SayGoodbye(b2Joint* joint) override {
    if (auto* j = reinterpret_cast<Joint2D*>(joint->GetUserData().pointer)) j->jointLost();
  }
  // Colliders let go of their fixtures before their body is destroyed (Rigidbody2D::destroyBody).
  void SayGoodbye(b2Fixture*) override {}
};

PhysicsWorld::PhysicsWorld(Scene& scene)
    : scene_(scene),
      recorder_(std::make_unique<ContactRecorder>(layers_)),
      delivery_(std::make_unique<ContactDelivery>()),
      goodbye_(std::make_unique<Goodbye>()),
      world_(std::make_unique<b2World>(b2Vec2(0.f, -9.81f))) {
  world_->SetContactListener(recorder_.get());
  world_->SetContactFilter(recorder_.get());
  world_->SetDestructionListener(goodbye_.get());
}

PhysicsWorld& Scene::physics() {
  if (!physics_) {
    auto world = std::make_unique<PhysicsWorld>(*this);
    physics_ = world.get();
    world_ = std::move(world);
  }
  return *physics_;
}

PhysicsWorld::~PhysicsWorld() {
  // The scene removes every object (and so every body) before its world; drop our own ground last.
  watches_.clear();
  world_.reset();
}

void PhysicsWorld::setGravity(Vec2 g) { world_->SetGravity(toB2(g)); }

Vec2 PhysicsWorld::gravity() const { return fromB2(world_->GetGravity()); }

void PhysicsWorld::setLayerCollision(int a, int b, bool collide) {
  if (a < 0 || a >= LayerMatrix::kLayers || b < 0 || b >= LayerMatrix::kLayers) {
    log::warning("layer collision " + std::to_string(a) + "/" + std::to_string(b) + " is out of range 0..31");
    return;
  }
  if (layers_.collides(a, b) == collide) return;
  layers_.set(a, b, collide);
  // Pairs already touching are judged again on the next step.
  for (Collider2D* c : colliders_)
    for (b2Fixture* f : c->fixtures()) f->Refilter();
}

// ---- stepping --------------------------------------------------------------------------------------

void PhysicsWorld::step(float dt) {
  lastDt_ = dt;
  settle();
  syncPosesNearBodies();
  for (Rigidbody2D* b : heldBodies_) b->beforeStep();
  world_->Step(dt, kVelocityIterations, kPositionIterations);
  for (Rigidbody2D* b : frozenBodies_) b->afterStep();
  writeBack();
  delivery_->deliver(*recorder_, *world_);
}

void PhysicsWorld::settle() {
  if (!pendingAttach_.empty()) attachPending();
  if (!pendingConnect_.empty()) connectPending();
  // Parents before children: only a body coming or going, or a reparenting, can change that order.
  if (orderDirty_ || scene_.hierarchyVersion() != orderSeen_) rebuildWriteOrder();
  // Bodies are simulated, and colliders filtered, by their switch, their object's active state and
  // its layer; the walks are skipped when none of those changed anywhere since the last ones (casts
  // settle too, many times a frame).
  const std::uint64_t stamp = scene_.stateChanges() + EnabledFlag::changes();
  if (stamp != filterStamp_) {
    filterStamp_ = stamp;
    for (Rigidbody2D* b : bodies_) b->syncSimulated();
    for (Collider2D* c : colliders_) c->syncFilter();
  }
  if (massChanged_) {
    massChanged_ = false;
    for (Joint2D* j : joints_) j->refreshSpring();
  }
}

namespace {

// The margin around dynamic bodies within which pending trigger poses are carried over; pairs need
// their broad-phase bounds to overlap, and those already carry Box2D's own margin.
constexpr float kPoseReach = 0.25f;

}  // namespace

void PhysicsWorld::syncPosesNearBodies() {
  if (pendingPoses_.empty()) return;
  // Only an awake dynamic body can meet a trigger on a static body (Box2D leaves contacts between
  // bodies that are both at rest as they are, and one woken inside the step meets nothing before the
  // next), so their bounds are all that matter: one box per body (riders far apart leave the ground
  // between them out), and the box around them all to turn most triggers away at once.
  const b2Vec2 margin(kPoseReach, kPoseReach);
  reachBoxes_.clear();
  bool any = false;
  b2AABB all;
  for (const b2Body* b : dynamicBodies_) {
    if (!b->IsEnabled() || !b->IsAwake()) continue;
    bool has = false;
    b2AABB box;
    for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
      for (int32 i = 0; i < f->GetShape()->GetChildCount(); ++i) {
        if (has) box.Combine(f->GetAABB(i));
        else box = f->GetAABB(i), has = true;
      }
    if (!has) continue;
    box.lowerBound -= margin;
    box.upperBound += margin;
    reachBoxes_.push_back(box);
    if (any) all.Combine(box);
    else all = box, any = true;
  }
  if (!any) return;
  syncPosesTouching(all, reachBoxes_.size() > 1 ? &reachBoxes_ : nullptr);
}

namespace {

bool boxesTouch(float loX, float loY, float hiX, float hiY, const b2AABB& box) {
  return hiX >= box.lowerBound.x && loX <= box.upperBound.x && hiY >= box.lowerBound.y && loY <= box.upperBound.y;
}

// A box against the outer box and, when given, against any of the boxes it holds.
bool boxTouches(float loX, float loY, float hiX, float hiY, const b2AABB& outer, const std::vector<b2AABB>* parts) {
  if (!boxesTouch(loX, loY, hiX, hiY, outer)) return false;
  if (!parts) return true;
  for (const b2AABB& part : *parts)
    if (boxesTouch(loX, loY, hiX, hiY, part)) return true;
  return false;
}

// A square of half-size r about (x, y) the same way; a negative r never touches.
bool squareTouches(float x, float y, float r, const b2AABB& outer, const std::vector<b2AABB>* parts) {
  return r >= 0.f && boxTouches(x - r, y - r, x + r, y + r, outer, parts);
}

}  // namespace

void PhysicsWorld::queuePose(Collider2D& c) {
  // Measured at once, so the others' reaches stay as they were.
  pendingPoses_.push_back({&c});
  measurePending(pendingPoses_.back());
}

void PhysicsWorld::measurePending(PendingPose& p) const {
  const Collider2D& c = *p.collider;
  p.ranged = false;
  if (!c.body_) {
    p.reach = p.heldReach = -1.f;
    return;
  }
  // Square bounds about the body's origin, at the noted pose and at Box2D's (whose broad-phase bounds
  // may lag the shapes by up to five times its margin before it refits them).
  const Vec2 noted = c.notedPosition();
  p.x = noted.x;
  p.y = noted.y;
  p.reach = c.reach_;
  p.heldX = c.heldX_;
  p.heldY = c.heldY_;
  p.heldReach = c.heldEnabled_ ? c.reach_ + 5.f * b2_aabbExtension : -1.f;
  if (const Bounds2D* range = c.moveRange()) {
    p.ranged = true;
    p.loX = range->min.x - c.reach_;
    p.loY = range->min.y - c.reach_;
    p.hiX = range->max.x + c.reach_;
    p.hiY = range->max.y + c.reach_;
  }
}

void PhysicsWorld::prunePending() {
  std::erase_if(pendingPoses_, [](const PendingPose& p) { return !p.collider->posePending(); });
}

void PhysicsWorld::syncPosesTouching(const b2AABB& box, const std::vector<b2AABB>* parts) {
  if (pendingPoses_.empty()) return;
  // Colliders synced some other way leave entries behind; they go when they outnumber the live ones.
  if (pendingPoses_.size() > 2 * static_cast<std::size_t>(pendingCount_) + 16) prunePending();
  markChangedPending();
  // Moves unheard since the last check: where the unranged ones are is measured again.
  const bool moved = movesSeen_ != scene_.quietMoves() || unrangedChanged_;
  unrangedChanged_ = false;
  std::erase_if(pendingPoses_, [&](PendingPose& p) {
    // A ranged trigger out of reach stays out of reach wherever in its range it moved.
    if (p.ranged && !p.stale && !squareTouches(p.heldX, p.heldY, p.heldReach, box, parts) &&
        !boxTouches(p.loX, p.loY, p.hiX, p.hiY, box, parts))
      return false;
    Collider2D* c = p.collider;
    if (!c->posePending()) return true;
    if (moved || p.stale || p.ranged) measurePending(p);
    p.stale = false;
    if (!squareTouches(p.x, p.y, p.reach, box, parts) && !squareTouches(p.heldX, p.heldY, p.heldReach, box, parts))
      return false;
    c->syncPose();
    return true;
  });
  // A pose carried over leaves the others' reaches as they were.
  movesSeen_ = scene_.quietMoves();
}

void PhysicsWorld::markChangedPending() {
  if (allPendingStale_) {
    allPendingStale_ = false;
    changedPending_.clear();
    for (PendingPose& p : pendingPoses_) p.stale = true;
    return;
  }
  if (changedPending_.empty()) return;
  // A handful a step (coins flying off as they shrink) against the list of every waiting one.
  for (PendingPose& p : pendingPoses_)
    if (std::find(changedPending_.begin(), changedPending_.end(), p.collider) != changedPending_.end()) p.stale = true;
  changedPending_.clear();
}

void PhysicsWorld::attachPending() {
  std::vector<Collider2D*> batch;
  batch.swap(pendingAttach_);
  for (Collider2D* c : batch)
    if (c->pendingAttach_ && !c->removed()) c->attach();
}

void PhysicsWorld::connectPending() {
  std::vector<Joint2D*> batch;
  batch.swap(pendingConnect_);
  for (Joint2D* j : batch) {
    j->pending_ = false;
    if (j->wanted_ && !j->joint_ && !j->removed() && !j->build()) queueConnect(*j);
  }
}

void PhysicsWorld::rebuildWriteOrder() {
  orderDirty_ = false;
  orderSeen_ = scene_.hierarchyVersion();
  for (Rigidbody2D* b : bodies_) {
    int depth = 0;
    for (const GameObject* p = b->gameObject().parent(); p; p = p->parent()) ++depth;
    b->depth_ = depth;
    GameObject* parent = b->gameObject().parent();
    b->ancestorBody_ = parent ? parent->getComponentInParent<Rigidbody2D>() : nullptr;
  }
  writeOrder_ = bodies_;
  std::stable_sort(writeOrder_.begin(), writeOrder_.end(),
                   [](const Rigidbody2D* x, const Rigidbody2D* y) { return x->depth_ < y->depth_; });
  // The few bodies each step needs more of than the write-back, in creation order.
  dynamicBodies_.clear();
  heldBodies_.clear();
  frozenBodies_.clear();
  for (Rigidbody2D* b : bodies_) {
    if (b->bodyType() == BodyType2D::Dynamic) dynamicBodies_.push_back(b->body());
    const bool frozen = b->constraints_.freezeX || b->constraints_.freezeY;
    if (frozen || b->interpolation_ == Interpolation2D::Interpolate) heldBodies_.push_back(b);
    if (frozen) frozenBodies_.push_back(b);
  }
}

void PhysicsWorld::writeBack() {
  if (++writeStamp_ == 0) writeStamp_ = 1;
  for (Rigidbody2D* b : writeOrder_) b->writeBack(writeStamp_);
}

// ---- queries ---------------------------------------------------------------------------------------

namespace {

class ClosestHit final : public b2RayCastCallback {
 public:
  explicit ClosestHit(std::uint32_t mask) : mask_(mask) {}

  float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
    auto* c = reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
    if (!c->collides() || !((mask_ >> (c->filterLayer() & 31)) & 1u)) return -1.f;  // pass through
    LineCastHit h;
    h.collider = c;
    h.gameObject = &c->gameObject();
    h.rigidbody = c->attachedRigidbody();
    h.point = fromB2(point);
    h.normal = fromB2(normal);
    h.fraction = fraction;
    h.isTrigger = fixture->IsSensor();
    hit = h;
    return fraction;  // clip the ray: only closer fixtures are reported from here on
  }

  std::optional<LineCastHit> hit;

 private:
  std::uint32_t mask_;
};

}  // namespace

std::optional<LineCastHit> PhysicsWorld::lineCast(Vec2 a, Vec2 b, std::uint32_t layerMask) {
  Vec2 d = b - a;
  if (d.dot(d) <= 0.f) return std::nullopt;
  settle();
  b2AABB along;
  along.lowerBound = toB2(Vec2{std::min(a.x, b.x), std::min(a.y, b.y)});
  along.upperBound = toB2(Vec2{std::max(a.x, b.x), std::max(a.y, b.y)});
  syncPosesTouching(along);
  ClosestHit cb(layerMask);
  world_->RayCast(&cb, toB2(a), toB2(b));
  return cb.hit;
}

// ---- registration ----------------------------------------------------------------------------------

void PhysicsWorld::addBody(Rigidbody2D& b) {
  bodies_.push_back(&b);
  orderDirty_ = true;
  watchBody(b);
  // Colliders on this object or below that were on a static body of their own, or on a body further
  // up, now belong to this one.
  for (Collider2D* c : colliders_) {
    GameObject& o = c->gameObject();
    if (&o != &b.gameObject() && !o.isDescendantOf(b.gameObject())) continue;
    if (c->attachedRigidbody() == o.getComponentInParent<Rigidbody2D>()) continue;
    c->release();
    c->attach();
  }
}

void PhysicsWorld::removeBody(Rigidbody2D& b) {
  std::erase(bodies_, &b);
  std::erase(writeOrder_, &b);
  std::erase(dynamicBodies_, b.body());
  std::erase(heldBodies_, &b);
  std::erase(frozenBodies_, &b);
  orderDirty_ = true;
  unwatchBody(b);
  for (Collider2D* c : colliders_)
    if (c->attachedRigidbody() == &b) c->forgetBody();
}

void PhysicsWorld::addCollider(Collider2D& c) { colliders_.push_back(&c); }

void PhysicsWorld::removeCollider(Collider2D& c) {
  std::erase(colliders_, &c);
  std::erase_if(pendingPoses_, [&](const PendingPose& p) { return p.collider == &c; });
  std::erase(changedPending_, &c);
  std::erase(pendingAttach_, &c);
}

void PhysicsWorld::queueAttach(Collider2D& c) {
  if (c.pendingAttach_) return;
  c.pendingAttach_ = true;
  pendingAttach_.push_back(&c);
}

void PhysicsWorld::addJoint(Joint2D& j) { joints_.push_back(&j); }

void PhysicsWorld::removeJoint(Joint2D& j) {
  std::erase(joints_, &j);
  std::erase(pendingConnect_, &j);
}

void PhysicsWorld::queueConnect(Joint2D& j) {
  if (j.pending_) return;
  j.pending_ = true;
  pendingConnect_.push_back(&j);
}

PoseWatch& PhysicsWorld::watchOf(GameObject& o) {
  auto& slot = watches_[&o];
  if (!slot) slot = std::make_unique<PoseWatch>(o);
  return *slot;
}

void PhysicsWorld::dropWatchIfEmpty(GameObject& o) {
  auto it = watches_.find(&o);
  if (it != watches_.end() && it->second->empty()) watches_.erase(it);
}

void PhysicsWorld::watchBody(Rigidbody2D& b) { watchOf(b.gameObject()).setBody(&b); }

void PhysicsWorld::unwatchBody(Rigidbody2D& b) {
  auto it = watches_.find(&b.gameObject());
  if (it == watches_.end()) return;
  it->second->setBody(nullptr);
  dropWatchIfEmpty(b.gameObject());
}

void PhysicsWorld::watchCollider(Collider2D& c) { watchOf(c.gameObject()).addCollider(c); }

void PhysicsWorld::unwatchCollider(Collider2D& c) {
  auto it = watches_.find(&c.gameObject());
  if (it == watches_.end()) return;
  it->second->removeCollider(c);
  dropWatchIfEmpty(c.gameObject());
}

b2Body& PhysicsWorld::groundBody() {
  if (!ground_) {
    b2BodyDef def;  // static, at the origin: its local points are world points
    ground_ = world_->CreateBody(&def);
  }
  return *ground_;
}

}  // namespace mopo
