#pragma once
// Box2D's contact callbacks run inside the step, while the world is locked, so they only record what
// happened; PhysicsWorld hands the records to components after the step. Also decides which fixtures
// may touch at all, from the colliders' layers and active state.
#include <array>
#include <vector>

#include <box2d/box2d.h>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace mopo {

class Collider2D;
class LayerMatrix;

// One touching pair as it stands: sides a and b, points and normal from Box2D's world manifold.
struct ContactSnapshot {
  Collider2D* a = nullptr;
  Collider2D* b = nullptr;
  bool trigger = false;
  std::array<Vec2, 2> points{};
  int pointCount = 0;
  Vec2 normal;  // from a toward b
  Vec2 velocityA, velocityB;  // of each body at the first point (origins when there is none)
};

// A begin or end kept until delivery; the Refs tell whether the colliders still exist then.
struct ContactEvent {
  ContactSnapshot snapshot;
  Ref<Collider2D> a, b;
};

// Reads a contact; withPoints=false skips the manifold (for ends, which have none).
ContactSnapshot snapshotOf(b2Contact& contact, bool withPoints);

class ContactRecorder final : public b2ContactListener, public b2ContactFilter {
 public:
  explicit ContactRecorder(const LayerMatrix& layers) : layers_(layers) {}

  void BeginContact(b2Contact* contact) override;
  void EndContact(b2Contact* contact) override;
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;

  // Moves the recorded events out (the lists come back empty, keeping their capacity).
  void take(std::vector<ContactEvent>& begins, std::vector<ContactEvent>& ends);
  bool empty() const { return begins_.empty() && ends_.empty(); }

 private:
  const LayerMatrix& layers_;
  std::vector<ContactEvent> begins_;
  std::vector<ContactEvent> ends_;
};

}  // namespace mopo
