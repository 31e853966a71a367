#pragma once
// Waiting routines: C++20 coroutines resumed on game time by their scene's scheduler.
//
//   Routine otakohdemaahan() { co_await wait(0.2f); ... }
//   startRoutine(otakohdemaahan());
//
// A routine runs at once until its first wait, like a plain call. It dies with the component that started
// it, with that component's object, with the object going inactive, and with the scene.
#include <coroutine>
#include <functional>
#include <utility>

namespace mopo {

class Scheduler;

struct Routine {
  struct promise_type {
    Scheduler* scheduler = nullptr;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle(h) {}
  Routine(Routine&& o) noexcept : handle(std::exchange(o.handle, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      reset();
      handle = std::exchange(o.handle, {});
    }
    return *this;
  }
  ~Routine() { reset(); }
  void reset() {
    if (handle) handle.destroy();
    handle = {};
  }
  Handle release() { return std::exchange(handle, {}); }

  Handle handle;
};

// co_await wait(seconds): resumes once that much game time has passed.
struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};
inline WaitSeconds wait(float seconds) { return {seconds}; }

// co_await nextFrame(): resumes in the next frame's routine phase.
struct WaitNextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};
inline WaitNextFrame nextFrame() { return {}; }

// co_await waitUntil(pred): checked once a frame in the routine phase.
struct WaitUntil {
  std::function<bool()> ready;
  bool await_ready() const { return ready(); }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};
inline WaitUntil waitUntil(std::function<bool()> pred) { return {std::move(pred)}; }

}  // namespace mopo
