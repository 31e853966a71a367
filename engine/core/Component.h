#pragma once
// Behaviour attached to a GameObject. The engine calls its hooks in the frame order of Engine::frame.
#include <atomic>
#include <cstdint>
#include <string>
#include <type_traits>

#include "engine/core/Name.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeInfo.h"

namespace mopo {

class Engine;
class GameObject;
class Scene;
struct Time;
class Collider2D;
struct Collision2D;
class RenderTarget;
class Drawable;

// A component's on/off switch, read like a bool. Every change is counted program-wide, so the physics
// world can tell in one comparison whether any collider might have been switched since it last looked.
class EnabledFlag {
 public:
  EnabledFlag& operator=(bool on) {
    if (on != on_) {
      on_ = on;
      changes_.fetch_add(1, std::memory_order_relaxed);
    }
    return *this;
  }
  operator bool() const { return on_; }
  static std::uint64_t changes() { return changes_.load(std::memory_order_relaxed); }

 private:
  bool on_ = true;
  static inline std::atomic<std::uint64_t> changes_{0};
};

// Wakes dormant components whose wait is shared (the view they may come into, say): the step walk
// asks it once per step, at the first dormant component naming it that would be skipped, so the ones
// it wakes still take that step in their place.
class StepWaker {
 public:
  virtual void wakeDue() = 0;

 protected:
  ~StepWaker() = default;

 private:
  friend class Scene;
  std::int64_t asked_ = -1;  // the step it was last asked in
};

// Which per-step and per-frame hooks a component type overrides; the scene only walks those that do.
enum ComponentHooks : unsigned char { kFixedUpdateHook = 1, kUpdateHook = 2, kLateUpdateHook = 4 };

class Component : public Tracked {
 public:
  Component() = default;
  ~Component() override = default;

  virtual const TypeInfo& type() const = 0;

  // Hooks. start runs once, before the component's first step or frame.
  virtual void start() {}
  virtual void fixedUpdate() {}
  virtual void update() {}
  // Every drawn frame after every component's update: for what a frame step hands to other
  // components, so that what they see never depends on the order in which components were added.
  virtual void lateUpdate() {}
  virtual void onTriggerEnter(Collider2D&) {}
  virtual void onTriggerExit(Collider2D&) {}
  virtual void onCollisionEnter(const Collision2D&) {}
  virtual void onCollisionStay(const Collision2D&) {}
  virtual void onCollisionExit(const Collision2D&) {}
  // Full-screen pass after the world is drawn; only called when wantsRenderPass() is true.
  virtual bool wantsRenderPass() const { return false; }
  virtual void onRenderPass(RenderTarget&) {}
  // Presentation components return themselves here so the renderer can draw them.
  virtual Drawable* asDrawable() { return nullptr; }
  // Called once when the component or its object is removed.
  virtual void onDestroy() {}
  // Called once right after the component joins its object (the object is known, start has not run):
  // for set-up that must exist at once, like a physics body a template then configures.
  virtual void onAttach() {}

  GameObject& gameObject() const { return *object_; }
  Scene& scene() const;
  Engine& engine() const;
  const Time& time() const;

  EnabledFlag enabled;
  bool started() const { return started_; }
  bool removed() const { return removed_; }
  // True when the engine should call this component's hooks now. Defined inline in GameObject.h: the
  // scene asks it of every component each step and frame.
  inline bool isLive() const;

  // Dormancy: a component with nothing to do in its steps leaves the step walk until something wakes
  // it, keeping its place there, so every other step runs in the order it always did. Start, the
  // enabled flag, frame hooks, contacts and removal are as for any other component; a component that
  // must step after a contact wakes itself in its hook. It wakes for the walk of step `untilStep` (the
  // time().stepCount the walk runs under), on wake(), when one of its fields is written by name, when
  // `waker` wakes it, and, with `wakeOnMove`, when any transform write reaches its object (its own or
  // an ancestor's).
  static constexpr std::int64_t kNoStep = INT64_MAX;
  void sleepSteps(std::int64_t untilStep = kNoStep, StepWaker* waker = nullptr, bool wakeOnMove = false);
  void wake() {
    sleepUntil_ = kAwake;
    waker_ = nullptr;
    wakeOnMove_ = false;
  }
  bool dormant() const { return sleepUntil_ != kAwake; }
  // The game time of the last step walk that came to this component while it was started and live,
  // whether it slept through it or not; negative before the first.
  double lastStepTime() const { return lastStepTime_; }

  // Routines and timed calls owned by this component.
  void startRoutine(Routine routine);
  bool startRoutine(Name name);  // a routine registered by name; false (and a warning) if there is none
  void stopAllRoutines();
  void invoke(Name op, float delay);
  void invokeRepeating(Name op, float delay, float period);
  // The same by member, so a misspelt operation fails to compile; the member must be one T registers.
  template <class T>
  void invoke(void (T::*op)(), float delay) {
    if (Name n = timedOperation(T::staticType(), T::staticType().operationFor(op)); !n.empty())
      invoke(n, delay);
  }
  template <class T>
  void invokeRepeating(void (T::*op)(), float delay, float period) {
    if (Name n = timedOperation(T::staticType(), T::staticType().operationFor(op)); !n.empty())
      invokeRepeating(n, delay, period);
  }
  void cancelInvoke(Name op = {});
  bool isInvoking(Name op = {}) const;

 private:
  // The operation's name, or empty (and an error) when the type does not register the member.
  Name timedOperation(const TypeInfo& type, const Operation* op);

  friend class GameObject;
  friend class Scene;
  GameObject* object_ = nullptr;
  bool started_ = false;
  bool removed_ = false;
  unsigned char hooks_ = kFixedUpdateHook | kUpdateHook | kLateUpdateHook;
  bool wakeOnMove_ = false;
  static constexpr std::int64_t kAwake = INT64_MIN;
  std::int64_t sleepUntil_ = kAwake;
  StepWaker* waker_ = nullptr;
  double lastStepTime_ = -1;
};

// The hooks T overrides, read off its member function types: a type that does not override
// fixedUpdate names Component's own.
template <class T>
constexpr unsigned char hooksOf() {
  unsigned char h = 0;
  if constexpr (!std::is_same_v<decltype(&T::fixedUpdate), void (Component::*)()>) h |= kFixedUpdateHook;
  if constexpr (!std::is_same_v<decltype(&T::update), void (Component::*)()>) h |= kUpdateHook;
  if constexpr (!std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>) h |= kLateUpdateHook;
  return h;
}

}  // namespace mopo
