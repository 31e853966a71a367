#pragma once
// Keeps background picture work off the cores while a frame is being rasterised. The frame closes the
// gate for its raster; background work waits at it between slices, so on a small machine the frame's
// raster has every core and the background takes the time the frame spends on game work.
#include <condition_variable>
#include <mutex>

namespace mopo {

class RasterGate {
 public:
  void close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  void open() {
    {
      std::lock_guard lock(mutex_);
      closed_ = false;
    }
    opened_.notify_all();
  }
  // Returns once the gate is open.
  void waitOpen() {
    std::unique_lock lock(mutex_);
    opened_.wait(lock, [this] { return !closed_; });
  }

  // Closed for as long as it lives.
  class Closed {
   public:
    explicit Closed(RasterGate* gate) : gate_(gate) {
      if (gate_) gate_->close();
    }
    ~Closed() {
      if (gate_) gate_->open();
    }
    Closed(const Closed&) = delete;
    Closed& operator=(const Closed&) = delete;

   private:
    RasterGate* gate_;
  };

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool closed_ = false;
};

}  // namespace mopo
