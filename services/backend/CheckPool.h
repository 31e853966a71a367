#pragma once
// The worker threads that run record checks. Re-running a replay costs milliseconds of one core, so
// checks run on a fixed number of threads, never on the HTTP workers' say-so: at most `threads` run and
// `maxQueued` more wait, and a check that finds no room is refused as busy at once instead of piling up
// behind the others.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/backend/RecordChecker.h"

namespace mopo::backend {

struct CheckJob {
  std::string statistic;
  std::int32_t value = 0;
  std::string replay;
};

class CheckPool {
 public:
  // `threads` at least 1.
  CheckPool(RecordChecker& checker, int threads, std::size_t maxQueued);
  ~CheckPool();
  CheckPool(const CheckPool&) = delete;
  CheckPool& operator=(const CheckPool&) = delete;

  // Checks every job and returns their verdicts in the same order, once all are done.
  std::vector<Verdict> checkAll(const std::vector<CheckJob>& jobs);

  int threads() const { return static_cast<int>(workers_.size()); }
  // The most checks that ever ran at the same moment.
  int peakRunning() const;
  // Checks waiting for a thread now.
  std::size_t waiting() const;

 private:
  struct Batch;
  struct Task {
    const CheckJob* job;
    Verdict* verdict;
    Batch* batch;
  };
  void work();

  RecordChecker& checker_;
  std::size_t maxQueued_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> queue_;
  bool stopping_ = false;
  int running_ = 0;
  int peak_ = 0;
  std::vector<std::thread> workers_;
};

}  // namespace mopo::backend
