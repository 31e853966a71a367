/*
 * Keeps a scene object's place in the tree, its world transform and its components consistent as
 * they change. Transform setters store local values; the world matrix, angle and inverse are
 * caches that writes mark stale or patch, and reads refill, parent first. Watchers in the subtree
 * hear of each such write except the physics write-back. Child objects and components are owned
 * here, while removals are queued with the scene, which also holds the change counters and the
 * lookup log.
 */
#include "engine/core/GameObject.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace mopo {

GameObject::GameObject(Scene& scene, std::string name) : scene_(&scene), name_(name) {}

GameObject::~GameObject() {
  // Children go first so nothing outlives what it hangs on; components before the object itself.
  children_.clear();
  components_.clear();
}

void GameObject::setLayer(int layer) {
  layer = std::clamp(layer, 0, 31);
  // Compared after clamping, so asking for 40 on an object already at 31 counts as no change.
  if (layer == layer_) return;
  layer_ = layer;
  ++scene_->stateChanges_;
}

// ---- active state --------------------------------------------------------------------------------

void GameObject::setActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  refreshActiveInHierarchy();
}

void GameObject::refreshActiveInHierarchy() {
  bool now = active_ && (!parent_ || parent_->activeInHierarchy_);
  // Children depend on this object only through this value, so an unchanged result ends the walk.
  // A child whose own flag is off stays inactive when its parent turns on, and its subtree is not
  // visited.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  ++scene_->stateChanges_;
  if (now) ++scene_->activations_;
  for (auto& ch : children_) ch->refreshActiveInHierarchy();
}

// ---- hierarchy -----------------------------------------------------------------------------------

GameObject* GameObject::child(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<std::size_t>(index)].get();
}

GameObject* GameObject::findChild(Name name) const {
  for (const auto& ch : children_)
    if (ch->name_ == name) return ch.get();
  return nullptr;
}

// Strict: an object is not its own descendant, which is why setParent tests for itself separately.
bool GameObject::isDescendantOf(const GameObject& other) const {
  for (const GameObject* p = parent_; p; p = p->parent_)
    if (p == &other) return true;
  return false;
}

void GameObject::setParent(GameObject* parent, bool keepWorldPosition) {
  if (parent == parent_ || parent == this || (parent && parent->isDescendantOf(*this))) return;
  // Copied before parent_ changes, because the cached matrix is about to go stale.
  Affine world = localToWorld();
  // Ownership sits in this local until the new parent or the root list takes it; an early return
  // in between would destroy the object.
  std::unique_ptr<GameObject> self = scene_->detach(*this);
  // The subtree's watchers leave the old ancestors' counts and join the new ones; this object's
  // own count stays as it is.
  if (parent_) parent_->countWatchers(-watched_);
  if (parent) parent->countWatchers(watched_);
  parent_ = parent;
  if (parent)
    parent->children_.push_back(std::move(self));
  else
    scene_->roots_.push_back(std::move(self));
  ++scene_->hierarchyVersion_;
  if (keepWorldPosition) {
    // With a parent at x = 10, unturned and unscaled, an object at world x = 12 gets local x = 2.
    // Only position and the z angle are carried over; local scale and the x and y angles stay.
    Affine local = parent ? parent->worldToLocal() * world : world;
    localPosition_ = local.t;
    localEuler_.z = normalizeDegrees(local.angleZ());
    localLinearDirty_ = true;
  }
  markTransformDirty();
  refreshActiveInHierarchy();
  notifyWatchers(TransformChange::Reshaped);
}

// ---- transform -----------------------------------------------------------------------------------

void GameObject::setLocalPosition(Vec3 p) {
  localPosition_ = p;
  markMoved();
  notifyWatchers(TransformChange::Moved);
}

void GameObject::setLocalEulerAngles(Vec3 e) {
  localEuler_ = {normalizeDegrees(e.x), normalizeDegrees(e.y), normalizeDegrees(e.z)};
  localLinearDirty_ = true;
  markTransformDirty();
  notifyWatchers(TransformChange::Reshaped);
}

void GameObject::setLocalScale(Vec3 s) {
  localScale_ = s;
  localLinearDirty_ = true;
  markTransformDirty();
  notifyWatchers(TransformChange::Reshaped);
}

void GameObject::setPosition(Vec3 worldPosition) {
  // The local position is relative to the parent, so the world point goes through the parent's
  // inverse, not this object's own.
  localPosition_ = parent_ ? parent_->worldToLocalPoint(worldPosition) : worldPosition;
  markMoved();
  notifyWatchers(TransformChange::Moved);
}

float GameObject::rotationZ() const {
  // Asked for by every child body after each step and by colliders; the atan2 is kept until the
  // object turns (a move keeps it).
  if (angleStale_) {
    angle_ = localToWorld().angleZ();
    angleStale_ = false;
  }
  return angle_;
}

void GameObject::setRotationZ(float degrees) {
  float parentAngle = parent_ ? parent_->rotationZ() : 0.f;
  // The difference may leave the range, and the setter wraps it: a world angle of 10 under a
  // parent at 350 gives -340, stored as 20.
  setLocalEulerAngles({localEuler_.x, localEuler_.y, degrees - parentAngle});
}

void GameObject::setPose(Vec3 worldPosition, float degrees) {
  localPosition_ = parent_ ? parent_->worldToLocalPoint(worldPosition) : worldPosition;
  const float parentAngle = parent_ ? parent_->rotationZ() : 0.f;
  localEuler_.z = normalizeDegrees(degrees - parentAngle);
  localLinearDirty_ = true;
  markTransformDirty();
  // Sent once, after both values are stored, and as Reshaped, so a watcher that is quiet for moves
  // still hears it.
  notifyWatchers(TransformChange::Reshaped);
}

Vec3 GameObject::eulerAngles() const {
  Vec3 e = localEuler_;
  // The x and y angles are plain sums up the chain, while z is read from the world matrix.
  for (const GameObject* p = parent_; p; p = p->parent_) e = e + p->localEuler_;
  return {normalizeDegrees(e.x), normalizeDegrees(e.y), rotationZ()};
}

void GameObject::translate(Vec3 delta, Space space) {
  if (space == Space::World) {
    setPosition(position() + delta);
    return;
  }
  // In the object's own space: along its rotated axes, not scaled by its own scale.
  setPosition(position() + ownAxes(delta));
}

Vec3 GameObject::ownAxes(Vec3 delta) const {
  float ex = localEuler_.x, ey = localEuler_.y;
  for (const GameObject* p = parent_; p; p = p->parent_) ex += p->localEuler_.x, ey += p->localEuler_.y;
  // With any tilt in the chain, a rotation with unit scale is built from the summed angles.
  if (ex != 0 || ey != 0) return Affine::trs({}, eulerAngles(), {1, 1, 1}).applyLinear(delta);
  // Turned about z alone: the world +x axis, made unit length, is the turn (no trigonometry).
  const Affine& w = localToWorld();
  // A 90 degree turn with scale 2 makes the first column (0, 2), so h = 2, c = 0, s = 1, and a
  // delta of (1, 0) becomes (0, 1).
  const float h = std::sqrt(w.m[0][0] * w.m[0][0] + w.m[1][0] * w.m[1][0]);
  // A zero x scale leaves no axis to read the turn from, so the delta comes back unturned.
  if (h == 0) return delta;
  const float c = w.m[0][0] / h, s = w.m[1][0] / h;
  return {c * delta.x - s * delta.y, s * delta.x + c * delta.y, delta.z};
}

const Affine& GameObject::refreshWorld() const {
  if (localLinearDirty_) {
    localLinear_ = Affine::trs({}, localEuler_, localScale_);
    localLinearDirty_ = false;
  }
  Affine local = localLinear_;
  local.t = localPosition_;
  // The parent's localToWorld refills its own stale cache first, so the call climbs to the nearest
  // filled ancestor. markTransformDirty relies on this order to stop early.
  world_ = parent_ ? parent_->localToWorld() * local : local;
  worldDirty_ = false;
  return world_;
}

const Affine& GameObject::inverseLinear() const {
  const Affine& w = localToWorld();
  if (inverseStale_) {
    Affine linear = w;
    linear.t = {};
    inverseLinear_ = linear.inverse();
    inverseStale_ = false;
  }
  return inverseLinear_;
}

Affine GameObject::worldToLocal() const {
  Affine inv = inverseLinear();
  // For scale 2 at x = 10 the inverse scale is 0.5 and the translation -5, so world x = 14 maps to
  // 7 - 5 = 2.
  inv.t = -inv.applyLinear(localToWorld().t);
  return inv;
}

Vec3 GameObject::worldToLocalPoint(Vec3 worldPoint) const {
  return inverseLinear().applyLinear(worldPoint - localToWorld().t);
}

// Multiplies the scales axis by axis and ignores rotations between the levels.
Vec3 GameObject::lossyScale() const {
  Vec3 s = localScale_;
  for (const GameObject* p = parent_; p; p = p->parent_)
    s = {s.x * p->localScale_.x, s.y * p->localScale_.y, s.z * p->localScale_.z};
  return s;
}

// The local pose is worked out against the parent's pose at this moment, so when both are written
// the parent must go first, or its later write carries the child along.
void GameObject::setWorldPose2D(Vec2 position, float degrees) {
  float parentAngle = parent_ ? parent_->rotationZ() : 0.f;
  // The world z, without rebuilding this object's own (stale) transform: this runs for every moved body
  // after every step.
  float z = parent_ ? parent_->localToWorld().apply(localPosition_).z : localPosition_.z;
  Vec3 p{position.x, position.y, z};
  localPosition_ = parent_ ? parent_->worldToLocalPoint(p) : p;
  localEuler_.z = normalizeDegrees(degrees - parentAngle);
  localLinearDirty_ = true;
  markTransformDirty();
}

void GameObject::markTransformDirty() {
  // A dirty object's descendants are always dirty too: a cache is only filled after its parent's.
  if (worldDirty_) return;
  worldDirty_ = true;
  angleStale_ = true;
  inverseStale_ = true;
  if (moveSleepers_) wakeMoveSleepers();
  for (auto& ch : children_) ch->markTransformDirty();
}

// A stale object needs nothing here, since refreshWorld reads localPosition_ afresh. Otherwise
// only the translation is patched, and the angle and inverse caches stay valid.
void GameObject::markMoved() {
  // A clean object has a clean parent (caches fill parent first), so this costs one multiply.
  if (worldDirty_) return;
  if (moveSleepers_) wakeMoveSleepers();
  world_.t = parent_ ? parent_->localToWorld().apply(localPosition_) : localPosition_;
  for (auto& ch : children_) ch->markTransformDirty();
}

void GameObject::notifyWatchers(TransformChange change) {
  if (watched_ == 0) return;
  if (watcher_) {
    // A quiet watcher is passed over for pure moves, and the scene counts the skipped call
    // instead.
    if (movesQuiet_ && change == TransformChange::Moved) ++scene_->quietMoves_;
    else watcher_->transformSet(change);
  }
  for (auto& ch : children_)
    if (ch->watched_ != 0) ch->notifyWatchers(change);
}

void GameObject::setTransformWatcher(TransformWatcher* w) {
  // This is 1, 0 or -1: swapping one watcher for another leaves the counts alone.
  const int delta = (w != nullptr) - (watcher_ != nullptr);
  watcher_ = w;
  movesQuiet_ = false;  // a new watcher hears everything until it says otherwise
  if (delta != 0) countWatchers(delta);
}

void GameObject::countWatchers(int delta) {
  // An object being removed still points at its old parent, whose count included it.
  for (GameObject* o = this; o; o = o->parent_) o->watched_ += delta;
}

void GameObject::watchMovesFor(Component& c) {
  // A clean cache is what makes every later write, here or above, reach markTransformDirty or markMoved.
  localToWorld();
  moveSleepers_ = moveSleepers_ || c.wakeOnMove_;
}

void GameObject::wakeMoveSleepers() {
  // Cleared before the calls, so a watchMovesFor made during a wake is not wiped out afterwards.
  moveSleepers_ = false;
  for (auto& c : components_)
    if (c->wakeOnMove_) c->wake();
}

// ---- components ----------------------------------------------------------------------------------

void GameObject::attach(std::unique_ptr<Component> c) {
  // The owner is set and the component stored and registered before onAttach, so that hook can
  // already reach its object.
  c->object_ = this;
  Component& ref = *c;
  components_.push_back(std::move(c));
  scene_->registerComponent(ref);
  ref.onAttach();
}

// Matches the exact type name, unlike the template version, which also finds derived types.
Component* GameObject::getComponent(Name typeName) const {
  for (const auto& c : components_)
    if (!c->removed() && c->type().id() == typeName) return c.get();
  return nullptr;
}

void GameObject::removeComponent(Component& c) { scene_->queueRemoval(c); }

// ---- operations by name --------------------------------------------------------------------------

void GameObject::runOperation(Component& c, const Operation& op, const Arg& arg) {
  std::optional<Arg> converted = convertArg(arg, op.kind);
  if (!converted) {
    log::warning(op.name.str() + " on " + name() + " cannot take " + describe(arg));
    return;
  }
  op.run(c, *converted);
}

bool GameObject::send(Name op, const Arg& arg) {
  bool received = false;
  bool mismatched = false;
  // Index loop: an operation may add components to this object.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    // Refers to the component itself, not its slot, so it stays valid if the vector grows.
    // Components added during the loop are visited too.
    Component& c = *components_[i];
    if (c.removed()) continue;
    const Operation* o = c.type().findOperation(op);
    if (!o) continue;
    received = true;
    // Each receiver converts the original argument for itself. If one of two cannot take it, the
    // other still runs, and the result is false with a warning.
    if (std::optional<Arg> converted = convertArg(arg, o->kind))
      o->run(c, *converted);
    else
      mismatched = true;
  }
  if (!received) {
    log::warning(op.str() + " has no receiver on " + name());
    scene_->lookups().fault(op.str() + " has no receiver on " + name());
  }
  if (mismatched) log::warning(op.str() + " on " + name() + " cannot take " + describe(arg));
  return received && !mismatched;
}

void GameObject::noReceiver(const TypeInfo& type, const Operation* op) {
  const std::string what =
      (op ? op->name.str() : "an operation") + " of " + type.name() + " has no receiver on " + name();
  log::warning(what);
  scene_->lookups().fault(what);
}

void GameObject::destroy() { scene_->queueRemoval(*this); }

// Flags the whole subtree without freeing anything, so component lookups and sends skip it while
// the pointers still hold.
void GameObject::markRemoved() {
  removed_ = true;
  for (auto& c : components_) c->removed_ = true;
  for (auto& ch : children_) ch->markRemoved();
}

}  // namespace mopo
