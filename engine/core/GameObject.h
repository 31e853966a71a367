#pragma once
// A scene object: name, tag, layer, active flag, transform with ordered children, and components.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Name.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeInfo.h"

namespace mopo {

class Scene;

// What a transform write changed: Moved when the object (or an ancestor) was only translated, so its
// world rotation and scale are as they were; Reshaped for anything else.
enum class TransformChange { Moved, Reshaped };

// Something that must hear when an object's world transform is set from outside (a body to teleport).
class TransformWatcher {
 public:
  virtual ~TransformWatcher() = default;
  virtual void transformSet(TransformChange change) = 0;
};

enum class Space { Self, World };

class GameObject : public Tracked {
 public:
  GameObject(Scene& scene, std::string name);
  ~GameObject() override;

  Scene& scene() const { return *scene_; }

  // Identity.
  const std::string& name() const { return name_.str(); }
  Name nameId() const { return name_; }
  void setName(Name name) { name_ = name; }
  const std::string& tag() const { return tag_.str(); }
  Name tagId() const { return tag_; }
  void setTag(Name tag) { tag_ = tag; }
  bool compareTag(Name tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void setLayer(int layer);

  // Active state. Inactive objects and their children get no hooks and are not found by name or tag.
  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool active);
  bool removed() const { return removed_; }

  // Hierarchy. Children by index include inactive ones.
  GameObject* parent() const { return parent_; }
  void setParent(GameObject* parent, bool keepWorldPosition = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  GameObject* child(int index) const;
  GameObject* findChild(Name name) const;  // direct child by name, active or not
  const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
  bool isDescendantOf(const GameObject& other) const;

  // Transform. Rotations are Euler degrees; z is the 2D angle and reads back in [0, 360).
  Vec3 localPosition() const { return localPosition_; }
  void setLocalPosition(Vec3 p);
  Vec3 localEulerAngles() const { return localEuler_; }
  void setLocalEulerAngles(Vec3 e);
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(Vec3 s);
  Vec3 position() const { return localToWorld().t; }
  void setPosition(Vec3 worldPosition);
  float rotationZ() const;           // world angle about z in degrees, [0, 360)
  void setRotationZ(float degrees);  // world angle about z; x and y rotations stay
  // setPosition and setRotationZ in one write: watchers hear one change (a body teleports once).
  void setPose(Vec3 worldPosition, float degrees);
  Vec3 eulerAngles() const;
  void translate(Vec3 delta, Space space = Space::Self);
  const Affine& localToWorld() const { return worldDirty_ ? refreshWorld() : world_; }
  Affine worldToLocal() const;
  // A world point in this object's space; the inverse it needs is kept until the object turns or scales.
  Vec3 worldToLocalPoint(Vec3 worldPoint) const;
  Vec3 lossyScale() const;

  // Physics write-back: sets the world 2D pose without telling the watchers.
  void setWorldPose2D(Vec2 position, float degrees);
  void setTransformWatcher(TransformWatcher* w);
  // Set by a watcher that has nothing to do for pure moves for now (its triggers read their pose when
  // it is wanted): moves then skip it, while turns, scales and reparenting still reach it.
  void setMovesQuiet(bool quiet) { movesQuiet_ = quiet; }
  TransformWatcher* transformWatcher() const { return watcher_; }

  // Components.
  template <class T, class... A>
  T& addComponent(A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T& ref = *c;
    c->hooks_ = hooksOf<T>();
    attach(std::move(c));
    return ref;
  }
  template <class T>
  T* getComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->removed()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->removed()) out.push_back(t);
    return out;
  }
  // Depth first through this object and its descendants.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = getComponent<T>()) return t;
    for (const auto& ch : children_)
      if (T* t = ch->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  T* getComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_)
      if (T* t = o->getComponent<T>()) return t;
    return nullptr;
  }
  Component* getComponent(Name typeName) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  void removeComponent(Component& c);  // takes effect at the end of the frame

  // Operations by name on every component that has one; warns once when none has it.
  bool send(Name op, const Arg& arg = {});
  void runOperation(Component& c, const Operation& op, const Arg& arg);
  // The typed send, for callers that know the receiving component's type: runs the member on every
  // component of type T here, and warns like send when there is none.
  template <class T, class... P, class... A>
  bool send(void (T::*operation)(P...), A&&... args) {
    std::vector<T*> receivers = getComponents<T>();  // an operation may add components
    for (T* c : receivers) (c->*operation)(args...);
    if (receivers.empty()) noReceiver(T::staticType(), T::staticType().operationFor(operation));
    return !receivers.empty();
  }
  template <class T>
  bool send(Routine (T::*routine)()) {
    std::vector<T*> receivers = getComponents<T>();
    for (T* c : receivers) c->startRoutine((c->*routine)());
    if (receivers.empty()) noReceiver(T::staticType(), T::staticType().operationFor(routine));
    return !receivers.empty();
  }

  // Marks this object for removal at the end of the frame.
  void destroy();

 private:
  friend class Scene;
  friend class Component;
  void attach(std::unique_ptr<Component> c);
  void noReceiver(const TypeInfo& type, const Operation* op);
  void markTransformDirty();
  const Affine& refreshWorld() const;
  const Affine& inverseLinear() const;
  // `delta` along this object's world axes, unscaled.
  Vec3 ownAxes(Vec3 delta) const;
  void notifyWatchers(TransformChange change);
  // Adds to the watcher count of this object and its ancestors.
  void countWatchers(int delta);
  // After a write of localPosition_ alone: a filled world cache keeps its rotation and scale.
  void markMoved();
  void refreshActiveInHierarchy();
  void markRemoved();
  // Components sleeping until a transform write reaches this object: its world cache is filled now,
  // so the next write from here or above marks it dirty and wakes them.
  void watchMovesFor(Component& c);
  void wakeMoveSleepers();

  Scene* scene_;
  Name name_;
  // What a step reads and writes of most objects, kept together: a track's many bobbing pickups are
  // walked and moved every step.
  GameObject* parent_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  mutable Affine world_;
  Vec3 localPosition_;
  mutable bool worldDirty_ = true;
  mutable bool angleStale_ = true;
  bool movesQuiet_ = false;
  bool active_ = true;
  bool activeInHierarchy_ = true;  // read for every component each step
  bool removed_ = false;
  bool moveSleepers_ = false;  // a component sleeps until this object's transform changes
  // Objects with a watcher in this subtree, this one included: a move tells only the branches that
  // have one (scenery and pictures have none).
  int watched_ = 0;
  TransformWatcher* watcher_ = nullptr;
  mutable float angle_ = 0;  // rotationZ() of the filled world cache

  Name tag_ = Name("Untagged");
  int layer_ = 0;
  std::vector<std::unique_ptr<Component>> components_;

  Vec3 localEuler_;
  Vec3 localScale_{1, 1, 1};
  // The local rotation and scale as a matrix: only Euler or scale writes make it stale, so moving an
  // object costs no trigonometry.
  mutable Affine localLinear_;
  mutable bool localLinearDirty_ = true;
  // The inverse of the world cache's linear part (its translation unused): a move keeps it.
  mutable Affine inverseLinear_;
  mutable bool inverseStale_ = true;
};

inline bool Component::isLive() const { return enabled && !removed_ && object_->activeInHierarchy(); }

}  // namespace mopo
