#pragma once
// The scene's Box2D world. Engine calls step() once per physics step, right after every component's
// fixedUpdate. One step:
//   1. Box2D is brought in line with the objects: colliders waiting for a body attach, joints waiting
//      for a body connect, bodies of objects that went inactive are disabled (re-enabled when active),
//      colliders whose object changed layer or active state are filtered again, moved triggers that a
//      dynamic body could reach take their new pose;
//   2. Box2D steps (velocity/position iterations 8/3);
//   3. every moved body's object takes the body's pose, parents before children;
//   4. the contacts recorded during the step are delivered (see ContactDelivery).
// Same inputs give bit-identical results: all lists are kept in creation order.
//
// Layers: a collider collides by its own object's layer (0..31). Every layer pair collides except
// layer 8 with itself (other riders' bikes pass through each other).
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/SceneWorld.h"
#include "engine/physics/LayerMatrix.h"

class b2Body;
class b2World;
struct b2AABB;

namespace mopo {

class Collider2D;
class ContactDelivery;
class ContactRecorder;
class GameObject;
class Joint2D;
class PoseWatch;
class Rigidbody2D;
class Scene;

struct LineCastHit {
  Collider2D* collider = nullptr;
  GameObject* gameObject = nullptr;
  Rigidbody2D* rigidbody = nullptr;  // null for a collider on a static body of its own
  Vec2 point;
  Vec2 normal;          // surface normal at the hit, facing the start of the cast
  float fraction = 0;   // 0 at the start, 1 at the end
  bool isTrigger = false;
};

inline constexpr std::uint32_t kAllLayers = 0xffffffffu;

class PhysicsWorld final : public SceneWorld {
 public:
  static constexpr int kVelocityIterations = 8;
  static constexpr int kPositionIterations = 3;

  explicit PhysicsWorld(Scene& scene);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  Scene& scene() const { return scene_; }
  b2World& world() { return *world_; }
  void setGravity(Vec2 g);
  Vec2 gravity() const;

  void setLayerCollision(int a, int b, bool collide);
  bool layersCollide(int a, int b) const { return layers_.collides(a, b); }

  void step(float dt) override;
  float lastStepLength() const { return lastDt_; }

  // The first collider the segment from a to b meets (closest to a), triggers included, among
  // colliders on the layers in layerMask. Colliders the cast starts inside are not hit; edge chains are
  // hit from either side.
  std::optional<LineCastHit> lineCast(Vec2 a, Vec2 b, std::uint32_t layerMask = kAllLayers);

  std::size_t bodyCount() const { return bodies_.size(); }

 private:
  friend class Rigidbody2D;
  friend class Collider2D;
  friend class Joint2D;
  class Goodbye;

  void settle();
  // Carries pending trigger poses into Box2D where something may meet them: near dynamic bodies
  // before a step, along the segment before a cast.
  void syncPosesNearBodies();
  // Those touching `box` and, when given, one of the boxes in `parts` (all of them inside `box`).
  void syncPosesTouching(const b2AABB& box, const std::vector<b2AABB>* parts = nullptr);
  struct PendingPose;
  void measurePending(PendingPose& p) const;
  void prunePending();
  void markChangedPending();
  void attachPending();
  void connectPending();
  void rebuildWriteOrder();
  void writeBack();

  // Registration by the physics components.
  void addBody(Rigidbody2D& b);
  void removeBody(Rigidbody2D& b);
  void addCollider(Collider2D& c);
  void removeCollider(Collider2D& c);
  void queueAttach(Collider2D& c);
  void queuePose(Collider2D& c);
  // A waiting trigger's pose, size or range changed: the reach noted for it is stale.
  // Unranged ones are measured again at every check after any move anyway: a flag is all they need.
  void notePendingChanged(const Collider2D& c, bool ranged) {
    if (!ranged) unrangedChanged_ = true;
    // Many between checks (none are stepping): every reach is measured again instead.
    else if (changedPending_.size() >= kChangedPendingCap) allPendingStale_ = true, changedPending_.clear();
    else changedPending_.push_back(&c);
  }
  static constexpr std::size_t kChangedPendingCap = 64;
  void countPending(bool pending) { pendingCount_ += pending ? 1 : -1; }
  void addJoint(Joint2D& j);
  void removeJoint(Joint2D& j);
  void queueConnect(Joint2D& j);
  void watchBody(Rigidbody2D& b);
  void unwatchBody(Rigidbody2D& b);
  void watchCollider(Collider2D& c);
  void unwatchCollider(Collider2D& c);
  PoseWatch& watchOf(GameObject& o);
  void dropWatchIfEmpty(GameObject& o);
  void markMassChanged() { massChanged_ = true; }
  // A body's type, constraints or interpolation changed: the lists built with the write order are stale.
  void markBodiesChanged() { orderDirty_ = true; }
  b2Body& groundBody();

  Scene& scene_;
  LayerMatrix layers_;
  std::unique_ptr<ContactRecorder> recorder_;
  std::unique_ptr<ContactDelivery> delivery_;
  std::unique_ptr<Goodbye> goodbye_;
  std::unique_ptr<b2World> world_;
  b2Body* ground_ = nullptr;

  std::vector<Rigidbody2D*> bodies_;      // creation order
  std::vector<Rigidbody2D*> writeOrder_;  // parents before children
  std::vector<const b2Body*> dynamicBodies_;  // what can meet a trigger on a static body
  std::vector<b2AABB> reachBoxes_;            // where each could meet one in this step
  std::vector<Rigidbody2D*> heldBodies_;      // interpolated or frozen: noted before each step
  std::vector<Rigidbody2D*> frozenBodies_;    // put back on their frozen axes after each step
  std::vector<Collider2D*> colliders_;
  std::vector<Collider2D*> pendingAttach_;
  std::vector<Joint2D*> joints_;
  std::vector<Joint2D*> pendingConnect_;
  // Triggers whose pose Box2D has not had yet, each with the square bounds it reached when last
  // measured: checks read those instead of every trigger's object until one of them moves or changes.
  // A trigger with a move range is measured when it is queued and when something about it changes,
  // but not for its moves: they stay inside the range, which is checked first.
  struct PendingPose {
    Collider2D* collider = nullptr;
    float x = 0, y = 0, reach = -1;  // at the noted pose; a negative reach is not yet measured
    float heldX = 0, heldY = 0, heldReach = -1;  // at Box2D's pose; negative while its body is off
    bool ranged = false;
    bool stale = false;  // its collider changed since it was measured
    float loX = 0, loY = 0, hiX = 0, hiY = 0;  // a ranged trigger's range grown by its reach
  };
  std::vector<PendingPose> pendingPoses_;
  int pendingCount_ = 0;  // colliders whose pose is pending; the list may also hold stale entries
  std::vector<const Collider2D*> changedPending_;  // since the last check, by notePendingChanged
  bool allPendingStale_ = false;
  bool unrangedChanged_ = false;
  std::uint64_t movesSeen_ = ~std::uint64_t{0};  // the quiet moves the unranged reaches were noted at
  std::uint32_t orderSeen_ = 0;  // the hierarchy version the write order was built under
  std::uint64_t simulatedStamp_ = ~std::uint64_t{0};  // the change counts bodies were last synced at
  // Looked up only when parts come and go, never walked: order does not matter here.
  std::unordered_map<const GameObject*, std::unique_ptr<PoseWatch>> watches_;
  bool orderDirty_ = false;
  bool massChanged_ = false;
  unsigned writeStamp_ = 0;
  std::uint64_t filterStamp_ = ~std::uint64_t{0};  // the change counts the colliders were last filtered at
  float lastDt_ = 0.02f;
};

}  // namespace mopo
