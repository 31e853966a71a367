#pragma once
// One loaded scene: its objects, the component lists the frame walks, its scheduler, its random
// generator and its physics world. Loading another scene discards all of it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/LookupLog.h"
#include "engine/core/Random.h"
#include "engine/core/SceneWorld.h"
#include "engine/core/Scheduler.h"

namespace mopo {

class Engine;
class PhysicsWorld;

class Scene {
 public:
  Scene(Engine& engine, int index, std::string name, std::uint64_t seed);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  Engine& engine() const { return engine_; }
  int index() const { return index_; }
  const std::string& name() const { return name_; }
  Random& random() { return random_; }
  // The generator's seed, and the engine's clock when the scene was built: with the same three a
  // scene can be built again and run the same way (replays).
  std::uint64_t seed() const { return seed_; }
  double startTime() const { return startTime_; }
  double startFixedTime() const { return startFixedTime_; }
  Scheduler& scheduler() { return scheduler_; }
  // The physics world, made on first use. The physics part defines this (PhysicsWorld.cpp), so a
  // program without it never makes one and its scenes step no world.
  PhysicsWorld& physics();
  // Steps the world, when the scene has one.
  void stepWorld(float dt) {
    if (world_) world_->step(dt);
  }

  // Objects.
  GameObject& createObject(std::string name, GameObject* parent = nullptr);
  // A fresh object tree from a registered template, placed at a world position and rotation (degrees);
  // nullptr and a warning when no template has that path.
  GameObject* instantiate(std::string_view path, Vec3 position = {}, Vec3 eulerDegrees = {},
                          GameObject* parent = nullptr);
  const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }

  // Finding sees active objects only, in hierarchy order. For start-up, not for per-frame code.
  // A name that finds nothing is noted in lookups().
  GameObject* find(Name name) const;
  GameObject* findWithTag(Name tag) const;
  std::vector<GameObject*> findAllWithTag(Name tag) const;

  // The frame's phases, driven by Engine::frame.
  void startPending();
  void fixedUpdateAll();
  void updateAll();
  void lateUpdateAll();
  void removeDestroyed();

  // Names looked for in vain and wiring faults, for tests that check a scene's names and bindings.
  LookupLog& lookups() const { return lookups_; }

  std::size_t componentCount() const { return components_.size(); }
  // Counts reparentings, so per-step code can tell in O(1) that the hierarchy has not changed.
  std::uint32_t hierarchyVersion() const { return hierarchyVersion_; }
  // Counts changes of any object's active state (either way, parents passing it on) or layer.
  std::uint64_t stateChanges() const { return stateChanges_; }
  // Counts moves that went unheard because the moved object's watcher asked for quiet, so a watcher
  // that keeps figures derived from such objects can tell in O(1) that none of them moved.
  std::uint64_t quietMoves() const { return quietMoves_; }
  // Every component in creation order; entries are null for ones removed this frame.
  const std::vector<Component*>& components() const { return components_; }

 private:
  friend class GameObject;
  void registerComponent(Component& c);
  void queueRemoval(GameObject& o);
  void queueRemoval(Component& c);
  std::unique_ptr<GameObject> detach(GameObject& o);
  // A dormant component met by the step walk: whether it stays asleep for this step.
  bool sleepsThrough(Component& c, std::int64_t step);

  Engine& engine_;
  int index_;
  std::string name_;
  std::uint64_t seed_;
  double startTime_;
  double startFixedTime_;
  Random random_;
  Scheduler scheduler_;
  std::unique_ptr<SceneWorld> world_;
  PhysicsWorld* physics_ = nullptr;  // the same world, typed
  std::vector<std::unique_ptr<GameObject>> roots_;
  std::vector<Component*> components_;  // creation order; removed ones are nulled then compacted
  // The components with a step or frame hook, in creation order too; nulled and compacted alike.
  std::vector<Component*> fixedUpdaters_;
  std::vector<Component*> updaters_;
  std::vector<Component*> lateUpdaters_;
  std::vector<Ref<Component>> pendingStart_;
  // Components waiting for their object to become active: looked at again only after an activation,
  // so a scene full of hidden alternatives costs nothing per frame.
  std::vector<Ref<Component>> waitingStart_;
  std::uint32_t activations_ = 0;
  std::uint32_t waitingSeen_ = 0;
  std::vector<Ref<GameObject>> removeObjects_;
  std::vector<Ref<Component>> removeComponents_;
  bool destroying_ = false;
  std::uint32_t hierarchyVersion_ = 0;
  std::uint64_t stateChanges_ = 0;
  std::uint64_t quietMoves_ = 0;
  mutable LookupLog lookups_;
};

}  // namespace mopo
