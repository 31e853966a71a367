/*
 * Drives coroutines and timed calls on game time. A routine runs from start until it waits, which
 * puts its handle in waiting_; runDue later picks the handles that are due and resumes them, then
 * runs the timed calls. owned_ is what keeps a coroutine frame's lifetime, while waiting_ holds
 * mere copies of the handle, so a waiting entry has to go before its frame is destroyed.
 */
#include "engine/core/Scheduler.h"

#include <algorithm>
#include <exception>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace mopo {

// Logs the exception and swallows it. The coroutine then goes on to its final suspend, so resume()
// finds it done and destroys it like one that ended normally.
void Routine::promise_type::unhandled_exception() {
  try {
    std::rethrow_exception(std::current_exception());
  } catch (const std::exception& e) {
    log::error(std::string("a routine failed: ") + e.what());
  } catch (...) {
    log::error("a routine failed with an unknown error");
  }
}

void WaitSeconds::await_suspend(Routine::Handle h) const {
  Scheduler* s = h.promise().scheduler;
  s->resumeAt(h, s->now() + static_cast<double>(seconds));
}

void WaitNextFrame::await_suspend(Routine::Handle h) const { h.promise().scheduler->resumeNextFrame(h); }

void WaitUntil::await_suspend(Routine::Handle h) const { h.promise().scheduler->resumeWhen(h, ready); }

Scheduler::~Scheduler() {
  for (Owned& o : owned_)
    if (o.handle) o.handle.destroy();
}

void Scheduler::start(Component& owner, Routine routine) {
  Routine::Handle h = routine.release();
  if (!h) return;
  // Both this and the owned_ entry must be in place before the first resume: the first wait reads
  // the scheduler from the promise, and a routine that never waits is cleaned up through its
  // entry.
  h.promise().scheduler = this;
  owned_.push_back({h, Ref<Component>(&owner), &owner});
  resume(h);
}

void Scheduler::resume(Routine::Handle h) {
  h.resume();
  if (h.done()) {
    // Looked up only after the resume, because the routine may have started others and made owned_
    // reallocate.
    Owned* o = findOwned(h);
    if (o) o->handle = {};
    h.destroy();
  }
}

Scheduler::Owned* Scheduler::findOwned(Routine::Handle h) {
  for (Owned& o : owned_)
    if (o.handle == h) return &o;
  return nullptr;
}

// An inactive object ends its routines, whereas runDue drops a timed call only when its component
// is gone or removed.
bool Scheduler::ownerAlive(const Owned& o) const {
  Component* c = o.owner.get();
  return c && !c->removed() && c->gameObject().activeInHierarchy() && !c->gameObject().removed();
}

void Scheduler::stopAll(const Component& owner) {
  for (Owned& o : owned_) {
    if (o.ownerKey != &owner || !o.handle) continue;
    // Only suspended routines can be destroyed; a routine stopping itself ends at its next wait.
    bool waiting = std::any_of(waiting_.begin(), waiting_.end(), [&](const Waiting& w) { return w.handle == o.handle; });
    if (!waiting) {
      // An emptied owner makes ownerAlive false, so runDue destroys the routine later. This also
      // covers one already picked as due but not yet resumed.
      o.owner = nullptr;
      continue;
    }
    std::erase_if(waiting_, [&](const Waiting& w) { return w.handle == o.handle; });
    o.handle.destroy();
    o.handle = {};
  }
}

void Scheduler::resumeAt(Routine::Handle h, double when) { waiting_.push_back({h, when, 0, {}, false}); }

// A non-zero frame takes precedence over the time in runDue. A wait begun during pass 7 gets frame
// 8 and resumes in the next pass, not the current one.
void Scheduler::resumeNextFrame(Routine::Handle h) { waiting_.push_back({h, -1e300, pass_ + 1, {}, false}); }

void Scheduler::resumeWhen(Routine::Handle h, std::function<bool()> ready) {
  waiting_.push_back({h, -1e300, 0, std::move(ready), false});
}

void Scheduler::invoke(Component& owner, Name op, float delay, float period) {
  calls_.push_back({Ref<Component>(&owner), &owner, op, now_ + delay, period, false});
}

void Scheduler::cancelInvoke(const Component& owner, Name op) {
  // Only marked here, since an operation run by runDue may cancel calls while that loop is
  // indexing the list. An empty op cancels all of the owner's calls.
  for (Call& c : calls_)
    if (c.ownerKey == &owner && (op.empty() || c.op == op)) c.cancelled = true;
}

bool Scheduler::isInvoking(const Component& owner, Name op) const {
  return std::any_of(calls_.begin(), calls_.end(), [&](const Call& c) {
    return !c.cancelled && c.ownerKey == &owner && (op.empty() || c.op == op) && c.owner;
  });
}

void Scheduler::destroyFinished() {
  // Routines whose owner is gone are destroyed even if their wait is not over.
  for (Owned& o : owned_) {
    if (!o.handle || ownerAlive(o)) continue;
    std::erase_if(waiting_, [&](const Waiting& w) { return w.handle == o.handle; });
    o.handle.destroy();
    o.handle = {};
  }
  std::erase_if(owned_, [](const Owned& o) { return !o.handle; });
}

void Scheduler::runDue() {
  ++pass_;
  destroyFinished();

  // 1. Routines whose wait is over, in the order they began to wait.
  std::vector<Routine::Handle> due;
  for (Waiting& w : waiting_) {
    bool ready = w.ready ? w.ready() : (w.frame ? w.frame <= pass_ : w.when <= now_);
    if (ready) {
      due.push_back(w.handle);
      w.handle = {};
    }
  }
  std::erase_if(waiting_, [](const Waiting& w) { return !w.handle; });
  for (Routine::Handle h : due) {
    Owned* o = findOwned(h);
    if (!o) continue;
    // Checked again because a routine resumed earlier in this loop may have removed or deactivated
    // the owner.
    if (!ownerAlive(*o)) {
      o->handle = {};
      h.destroy();
      continue;
    }
    resume(h);
  }
  std::erase_if(owned_, [](const Owned& o) { return !o.handle; });

  // 2. Timed calls that are due. Calls added while running wait for the next pass.
  std::size_t count = calls_.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (calls_[i].cancelled || calls_[i].when > now_) continue;
    Component* c = calls_[i].owner.get();
    if (!c || c->removed()) {
      calls_[i].cancelled = true;
      continue;
    }
    Name op = calls_[i].op;
    // With when at 1.0, a period of 0.5 and now_ at 2.2, when moves on to 2.5 and the operation
    // runs once.
    if (calls_[i].period > 0) {
      // A repeating call runs once per pass at most and catches up on its own schedule.
      do calls_[i].when += calls_[i].period;
      while (calls_[i].when <= now_);
    } else {
      // Marked before the operation runs, so isInvoking no longer counts this call and the
      // operation can schedule itself anew.
      calls_[i].cancelled = true;
    }
    const Operation* operation = c->type().findOperation(op);
    if (!operation) {
      log::warning("timed call: " + c->type().name() + " has no operation " + op.str());
      continue;
    }
    c->gameObject().runOperation(*c, *operation, Arg{});
  }
  std::erase_if(calls_, [](const Call& c) { return c.cancelled; });
}

std::size_t Scheduler::routineCount() const {
  return static_cast<std::size_t>(std::count_if(owned_.begin(), owned_.end(), [](const Owned& o) { return o.handle; }));
}

}  // namespace mopo
