#include "engine/physics/PoseWatch.h"

#include <algorithm>

#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace mopo {

PoseWatch::PoseWatch(GameObject& object) : object_(object), previous_(object.transformWatcher()) {
  object_.setTransformWatcher(this);
}

PoseWatch::~PoseWatch() {
  if (object_.transformWatcher() != this) return;
  object_.setTransformWatcher(previous_);
  object_.setMovesQuiet(false);
}

void PoseWatch::addCollider(Collider2D& c) {
  if (std::find(colliders_.begin(), colliders_.end(), &c) == colliders_.end()) colliders_.push_back(&c);
  c.watch_ = this;
  refreshQuiet();
}

void PoseWatch::removeCollider(Collider2D& c) {
  std::erase(colliders_, &c);
  if (c.watch_ == this) c.watch_ = nullptr;
  refreshQuiet();
}

void PoseWatch::refreshQuiet() {
  // Only while this watch is the object's: one set before it must still hear every write.
  if (object_.transformWatcher() != this) return;
  bool quiet = !previous_ && !body_ && !colliders_.empty();
  for (const Collider2D* c : colliders_) quiet = quiet && c->posePending();
  object_.setMovesQuiet(quiet);
}

void PoseWatch::transformSet(TransformChange change) {
  if (previous_) previous_->transformSet(change);
  // The body first, so colliders measure themselves against its new pose.
  if (body_) body_->transformSet();
  for (std::size_t i = 0; i < colliders_.size(); ++i) colliders_[i]->transformSet(change);
}

}  // namespace mopo
