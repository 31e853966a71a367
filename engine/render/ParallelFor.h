#pragma once
// A small fixed team of worker threads for splitting one job into numbered pieces (the software
// back-end draws a frame as horizontal bands). The calling thread works too; run() returns when
// every piece is done.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace mopo {

class ParallelFor {
 public:
  // `threads` counts the caller; 1 (or less) runs everything on the caller.
  explicit ParallelFor(int threads);
  ~ParallelFor();
  ParallelFor(const ParallelFor&) = delete;
  ParallelFor& operator=(const ParallelFor&) = delete;

  int threads() const { return static_cast<int>(workers_.size()) + 1; }
  // Calls piece(i) once for every i in [0, count), in no particular order or thread.
  void run(int count, const std::function<void(int)>& piece);
  // The same in two halves, so the caller can do other work while the workers start on the pieces:
  // start() returns at once, finish() joins in and returns when every piece is done. `piece` must
  // outlive finish(), and every start() needs its finish().
  void start(int count, const std::function<void(int)>& piece);
  void finish();

 private:
  void workerLoop();
  void drain();

  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  const std::function<void(int)>* piece_ = nullptr;
  int count_ = 0;
  std::atomic<int> next_{0};
  int busy_ = 0;
  unsigned generation_ = 0;
  bool stopping_ = false;
};

}  // namespace mopo
