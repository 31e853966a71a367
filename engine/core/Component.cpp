/*
 * Connects a component to the services of its scene and engine, all reached through the object it
 * is attached to. None of these calls may therefore be made before object_ is set, which rules out
 * constructors. Routines and timed calls are held by the scene's scheduler, which is passed this
 * component as their owner.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace mopo {

Scene& Component::scene() const { return object_->scene(); }
Engine& Component::engine() const { return object_->scene().engine(); }
const Time& Component::time() const { return engine().time(); }

void Component::sleepSteps(std::int64_t untilStep, StepWaker* waker, bool wakeOnMove) {
  // Each call replaces the whole previous wait, including its waker.
  sleepUntil_ = untilStep;
  waker_ = waker;
  wakeOnMove_ = wakeOnMove;
  if (wakeOnMove) object_->watchMovesFor(*this);
}

void startRoutineOn(Component& c, Routine routine) { c.startRoutine(std::move(routine)); }

void Component::startRoutine(Routine routine) { scene().scheduler().start(*this, std::move(routine)); }

bool Component::startRoutine(Name name) {
  const Operation* op = type().findOperation(name);
  // A registered operation that is not a routine is refused just like an unknown name.
  if (!op || !op->isRoutine) {
    log::warning("no routine " + name.str() + " on " + type().name() + " of " + object_->name());
    return false;
  }
  op->run(*this, Arg{});
  return true;
}

void Component::stopAllRoutines() { scene().scheduler().stopAll(*this); }

Name Component::timedOperation(const TypeInfo& type, const Operation* op) {
  if (op) return op->name;
  const std::string what =
      "a timed call on " + object_->name() + " names a member that is not an operation of " + type.name();
  log::error(what);
  scene().lookups().fault(what);
  // The empty name makes the member-pointer overloads skip scheduling.
  return {};
}

// A period of 0 marks a single call.
void Component::invoke(Name op, float delay) { scene().scheduler().invoke(*this, op, delay, 0.f); }

void Component::invokeRepeating(Name op, float delay, float period) {
  scene().scheduler().invoke(*this, op, delay, period);
}

void Component::cancelInvoke(Name op) { scene().scheduler().cancelInvoke(*this, op); }

bool Component::isInvoking(Name op) const { return object_->scene().scheduler().isInvoking(*this, op); }

}  // namespace mopo
