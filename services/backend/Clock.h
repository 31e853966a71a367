#pragma once
// The server's clock: board periods and ticket lifetimes read it, so tests can move it.
#include <atomic>
#include <chrono>
#include <cstdint>

namespace mopo::backend {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since 1970-01-01 00:00 UTC.
  virtual std::int64_t nowMs() const = 0;
  std::int64_t nowSeconds() const { return nowMs() / 1000; }
};

class SystemClock final : public Clock {
 public:
  std::int64_t nowMs() const override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  }
};

// A clock that stands still until a test moves it.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(std::int64_t ms = 0) : ms_(ms) {}
  std::int64_t nowMs() const override { return ms_.load(); }
  void setMs(std::int64_t ms) { ms_ = ms; }
  void setSeconds(std::int64_t s) { ms_ = s * 1000; }
  void advanceSeconds(std::int64_t s) { ms_ += s * 1000; }

 private:
  std::atomic<std::int64_t> ms_;
};

}  // namespace mopo::backend
