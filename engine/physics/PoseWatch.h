#pragma once
// Hears when an object's transform is set from outside and tells the physics parts on that object: the
// body teleports, colliders re-place their shapes. One per watched object, owned by the PhysicsWorld.
#include <vector>

#include "engine/core/GameObject.h"

namespace mopo {

class Collider2D;
class Rigidbody2D;

class PoseWatch final : public TransformWatcher {
 public:
  explicit PoseWatch(GameObject& object);
  ~PoseWatch() override;
  PoseWatch(const PoseWatch&) = delete;
  PoseWatch& operator=(const PoseWatch&) = delete;

  void setBody(Rigidbody2D* body) {
    body_ = body;
    refreshQuiet();
  }
  void addCollider(Collider2D& c);
  void removeCollider(Collider2D& c);
  // Moves may skip this watch while everything on the object is a trigger waiting for its pose anyway.
  void refreshQuiet();
  bool empty() const { return !body_ && colliders_.empty(); }

  void transformSet(TransformChange change) override;

 private:
  GameObject& object_;
  TransformWatcher* previous_;  // a watcher set before physics came; still told
  Rigidbody2D* body_ = nullptr;
  std::vector<Collider2D*> colliders_;
};

}  // namespace mopo
