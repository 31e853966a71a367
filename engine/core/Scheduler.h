#pragma once
// The scene's clock-driven work: waiting routines and timed calls of operations, both on game time.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Name.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace mopo {

class Component;

class Scheduler {
 public:
  explicit Scheduler(const double& gameTime) : now_(gameTime) {}
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Runs the routine until its first wait; it then belongs to the scheduler and to its owner.
  void start(Component& owner, Routine routine);
  void stopAll(const Component& owner);

  // Calls the owner's operation `op` after `delay` seconds, then every `period` seconds when period > 0.
  void invoke(Component& owner, Name op, float delay, float period);
  void cancelInvoke(const Component& owner, Name op);  // an empty name cancels all of the owner's calls
  bool isInvoking(const Component& owner, Name op) const;

  // The frame's routine phase: resumes routines whose wait is over, then runs the calls that are due.
  void runDue();

  std::size_t routineCount() const;
  double now() const { return now_; }

  // Used by the awaiters.
  void resumeAt(Routine::Handle h, double when);
  void resumeNextFrame(Routine::Handle h);
  void resumeWhen(Routine::Handle h, std::function<bool()> ready);

 private:
  struct Waiting {
    Routine::Handle handle;
    double when = 0;
    std::uint64_t frame = 0;  // for next-frame waits: the pass after the one that scheduled it
    std::function<bool()> ready;
    bool parked = false;  // not yet waiting on anything (running now)
  };
  struct Owned {
    Routine::Handle handle;
    Ref<Component> owner;
    const Component* ownerKey = nullptr;
  };
  struct Call {
    Ref<Component> owner;
    const Component* ownerKey = nullptr;
    Name op;
    double when = 0;
    float period = 0;
    bool cancelled = false;
  };

  void resume(Routine::Handle h);
  bool ownerAlive(const Owned& o) const;
  Owned* findOwned(Routine::Handle h);
  void destroyFinished();

  const double& now_;
  std::uint64_t pass_ = 0;
  std::vector<Owned> owned_;
  std::vector<Waiting> waiting_;
  std::vector<Call> calls_;
};

}  // namespace mopo
