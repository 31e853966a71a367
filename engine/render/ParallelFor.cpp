/*
 * Shares out a job by having the caller and the workers take piece numbers from one atomic counter
 * until they run out. start() publishes the job under the mutex and raises the generation, which
 * each worker compares with the last one it saw; finish() works alongside them, then waits until
 * all have reported back.
 */
#include "engine/render/ParallelFor.h"

#include <algorithm>

namespace mopo {

ParallelFor::ParallelFor(int threads) {
  for (int i = 1; i < threads; ++i) workers_.emplace_back([this] { workerLoop(); });
}

ParallelFor::~ParallelFor() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& t : workers_) t.join();
}

void ParallelFor::drain() {
  for (int i = next_.fetch_add(1); i < count_; i = next_.fetch_add(1)) (*piece_)(i);
}

void ParallelFor::run(int count, const std::function<void(int)>& piece) {
  start(count, piece);
  finish();
}

void ParallelFor::start(int count, const std::function<void(int)>& piece) {
  std::lock_guard lock(mutex_);
  piece_ = &piece;
  count_ = std::max(count, 0);
  next_.store(0);
  if (workers_.empty() || count_ <= 1) return;  // the caller does it all in finish()
  // Every worker must report back, even one that got no piece, so none still reads piece_ or
  // count_ when finish() clears them.
  busy_ = static_cast<int>(workers_.size());
  ++generation_;
  wake_.notify_all();
}

void ParallelFor::finish() {
  if (piece_) drain();
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return busy_ == 0; });
  piece_ = nullptr;
  count_ = 0;
}

void ParallelFor::workerLoop() {
  unsigned seen = 0;
  while (true) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
      if (stopping_) return;
      seen = generation_;
    }
    drain();
    {
      std::lock_guard lock(mutex_);
      if (--busy_ == 0) idle_.notify_one();
    }
  }
}

}  // namespace mopo
