/*
 * Owns a scene's object tree and runs its components through the frame's phases. Registering a
 * component files it under the hooks it has and queues it for startPending; once started, the
 * walks call its hooks while it is live. Removal is only queued when asked for and is carried out
 * in removeDestroyed, which takes each component out of the plain-pointer lists before destroying
 * it.
 */
#include "engine/core/Scene.h"

#include <algorithm>
#include <functional>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace mopo {

Scene::Scene(Engine& engine, int index, std::string name, std::uint64_t seed)
    : engine_(engine),
      index_(index),
      name_(std::move(name)),
      seed_(seed),
      startTime_(engine.time().time),
      startFixedTime_(engine.fixedTime()),
      random_(seed),
      scheduler_(engine.time().time) {}

Scene::~Scene() {
  destroying_ = true;
  // Objects (and their bodies) go before the physics world they live in.
  roots_.clear();
  world_.reset();
}

GameObject& Scene::createObject(std::string name, GameObject* parent) {
  auto obj = std::make_unique<GameObject>(*this, std::move(name));
  GameObject& ref = *obj;
  ref.parent_ = parent;
  if (parent) {
    parent->children_.push_back(std::move(obj));
    ref.refreshActiveInHierarchy();
  } else {
    roots_.push_back(std::move(obj));
  }
  return ref;
}

GameObject* Scene::instantiate(std::string_view path, Vec3 position, Vec3 eulerDegrees, GameObject* parent) {
  const TemplateBuilder* build = engine_.findTemplate(path);
  if (!build) {
    log::warning("no template " + std::string(path));
    return nullptr;
  }
  GameObject& root = (*build)(*this, parent);
  root.setPosition(position);
  root.setRotationZ(eulerDegrees.z);
  // The z read back is the local angle that setRotationZ left. Writing eulerDegrees.z instead
  // could turn the object wrongly under a rotated parent.
  if (eulerDegrees.x != 0 || eulerDegrees.y != 0) {
    Vec3 e = root.localEulerAngles();
    root.setLocalEulerAngles({eulerDegrees.x, eulerDegrees.y, e.z});
  }
  return &root;
}

namespace {

// Depth first, an object before its children, and the first match ends the search. An inactive or
// removed object hides its whole subtree, since the walk does not go below it.
GameObject* findIn(const std::vector<std::unique_ptr<GameObject>>& list, const std::function<bool(GameObject&)>& match) {
  for (const auto& o : list) {
    if (!o->activeInHierarchy() || o->removed()) continue;
    if (match(*o)) return o.get();
    if (GameObject* hit = findIn(o->children(), match)) return hit;
  }
  return nullptr;
}

void collectIn(const std::vector<std::unique_ptr<GameObject>>& list, Name tag, std::vector<GameObject*>& out) {
  for (const auto& o : list) {
    if (!o->activeInHierarchy() || o->removed()) continue;
    if (o->tagId() == tag) out.push_back(o.get());
    collectIn(o->children(), tag, out);
  }
}

}  // namespace

GameObject* Scene::find(Name name) const {
  GameObject* found = findIn(roots_, [name](GameObject& o) { return o.nameId() == name; });
  if (!found) lookups_.missedObject(name);
  return found;
}

GameObject* Scene::findWithTag(Name tag) const {
  return findIn(roots_, [tag](GameObject& o) { return o.tagId() == tag; });
}

std::vector<GameObject*> Scene::findAllWithTag(Name tag) const {
  std::vector<GameObject*> out;
  collectIn(roots_, tag, out);
  return out;
}

// ---- frame phases ---------------------------------------------------------------------------------

void Scene::registerComponent(Component& c) {
  components_.push_back(&c);
  // The hook bits are read again on removal to choose the lists to clear, so a bit must not be
  // dropped in between, or a list keeps a pointer to a destroyed component.
  if (c.hooks_ & kFixedUpdateHook) fixedUpdaters_.push_back(&c);
  if (c.hooks_ & kUpdateHook) updaters_.push_back(&c);
  if (c.hooks_ & kLateUpdateHook) lateUpdaters_.push_back(&c);
  pendingStart_.emplace_back(&c);
}

void Scene::startPending() {
  // Starting can create more components (a set-up that builds the bike); they start in this same pass.
  // Components of inactive objects wait until their object is active; switched-off ones are looked at
  // every frame, since their flag is a plain field.
  for (int round = 0; round < 64; ++round) {
    if (!waitingStart_.empty() && waitingSeen_ != activations_) {
      pendingStart_.insert(pendingStart_.begin(), waitingStart_.begin(), waitingStart_.end());
      waitingStart_.clear();
    }
    // Noted before any start() runs, so an activation made by one leaves the counts unequal and
    // brings another round. The limit of 64 rounds bounds a chain of starts that keeps creating
    // components; what is left stays pending for the next call.
    waitingSeen_ = activations_;
    if (pendingStart_.empty()) return;
    std::vector<Ref<Component>> batch;
    batch.swap(pendingStart_);
    std::vector<Ref<Component>> switchedOff;
    for (Ref<Component>& r : batch) {
      Component* c = r.get();
      if (!c || c->removed_ || c->started_) continue;
      if (!c->gameObject().activeInHierarchy()) {
        waitingStart_.push_back(r);
        continue;
      }
      if (!c->isLive()) {
        switchedOff.push_back(r);
        continue;
      }
      c->started_ = true;
      c->start();
    }
    // With nothing new, the switched-off ones wait for the next call. Otherwise they go in front
    // of the new ones and are tried again at once, as a start() may have switched them on.
    if (pendingStart_.empty() && waitingSeen_ == activations_) {
      pendingStart_ = std::move(switchedOff);
      return;
    }
    pendingStart_.insert(pendingStart_.begin(), switchedOff.begin(), switchedOff.end());
  }
}

namespace {

bool liveAndStarted(const Component* c) { return c && c->started() && c->isLive(); }

}  // namespace

void Scene::fixedUpdateAll() {
  // Components added during the walk wait for the next step: they have not started yet anyway.
  const std::int64_t step = engine_.time().stepCount;
  const double now = engine_.time().time;
  // Walked by index because a fixedUpdate that adds components can grow the vector, which would
  // invalidate iterators.
  std::size_t count = fixedUpdaters_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = fixedUpdaters_[i];
    if (!liveAndStarted(c)) continue;
    c->lastStepTime_ = now;
    if (c->sleepUntil_ != Component::kAwake && sleepsThrough(*c, step)) continue;
    c->fixedUpdate();
  }
}

// With sleepUntil_ at 120, step 119 can be slept through and step 120 wakes the component. Before
// that, its waker is asked once per step, with asked_ as the mark, however many sleepers share it.
// dormant() is read last because wakeDue may have ended the sleep.
bool Scene::sleepsThrough(Component& c, std::int64_t step) {
  if (step >= c.sleepUntil_) {
    c.wake();
    return false;
  }
  if (StepWaker* w = c.waker_; w && w->asked_ != step) {
    w->asked_ = step;
    w->wakeDue();
  }
  return c.dormant();
}

void Scene::updateAll() {
  std::size_t count = updaters_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = updaters_[i];
    if (liveAndStarted(c)) c->update();
  }
}

void Scene::lateUpdateAll() {
  std::size_t count = lateUpdaters_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = lateUpdaters_[i];
    if (liveAndStarted(c)) c->lateUpdate();
  }
}

// Queuing the same object twice does no harm: after the first entry destroys it, the second Ref
// reads as empty.
void Scene::queueRemoval(GameObject& o) {
  if (o.removed_) return;
  removeObjects_.emplace_back(&o);
}

void Scene::queueRemoval(Component& c) {
  if (c.removed_) return;
  removeComponents_.emplace_back(&c);
}

std::unique_ptr<GameObject> Scene::detach(GameObject& o) {
  auto& list = o.parent_ ? o.parent_->children_ : roots_;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &o; });
  if (it == list.end()) return nullptr;
  std::unique_ptr<GameObject> owned = std::move(*it);
  list.erase(it);
  return owned;
}

void Scene::removeDestroyed() {
  if (removeObjects_.empty() && removeComponents_.empty()) return;
  std::vector<Ref<GameObject>> objects;
  // Swapped out first, so removals queued by an onDestroy wait for the next call.
  objects.swap(removeObjects_);
  std::vector<Ref<Component>> comps;
  comps.swap(removeComponents_);

  auto forgetIn = [](std::vector<Component*>& list, Component* c) {
    auto it = std::find(list.begin(), list.end(), c);
    // Nulled rather than erased, so the other slots keep their places until the single compaction
    // at the end.
    if (it != list.end()) *it = nullptr;
  };
  auto forget = [&](Component* c) {
    forgetIn(components_, c);
    if (c->hooks_ & kFixedUpdateHook) forgetIn(fixedUpdaters_, c);
    if (c->hooks_ & kUpdateHook) forgetIn(updaters_, c);
    if (c->hooks_ & kLateUpdateHook) forgetIn(lateUpdaters_, c);
  };
  // Runs onDestroy through the whole subtree, parents first, while all its objects still exist.
  // Components removed singly were erased before this and are not told twice.
  auto notifyTree = [&](auto& self, GameObject& o) -> void {
    for (auto& c : o.components_) {
      c->onDestroy();
      forget(c.get());
    }
    for (auto& ch : o.children_) self(self, *ch);
  };

  for (Ref<Component>& r : comps) {
    Component* c = r.get();
    if (!c || c->removed_) continue;
    c->onDestroy();
    c->removed_ = true;
    forget(c);
    auto& list = c->object_->components_;
    std::erase_if(list, [c](const auto& p) { return p.get() == c; });
  }
  for (Ref<GameObject>& r : objects) {
    GameObject* o = r.get();
    if (!o || o->removed_) continue;
    notifyTree(notifyTree, *o);
    o->markRemoved();
    std::unique_ptr<GameObject> owned = detach(*o);  // destroyed here, with its subtree
  }
  std::erase(components_, nullptr);
  std::erase(fixedUpdaters_, nullptr);
  std::erase(updaters_, nullptr);
  std::erase(lateUpdaters_, nullptr);
}

}  // namespace mopo
