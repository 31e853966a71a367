#pragma once
// The workers that run record checks. Re-running a replay costs milliseconds of one core, so checks run
// on a fixed number of lanes, never on the HTTP workers' say-so: at most one check per lane runs and
// `maxQueued` more wait, and a check that finds no room is refused as busy at once instead of piling up
// behind the others.
//
// Each lane has a thread of the pool. An in-process lane calls the checker on that thread; a process
// lane (CheckPoolProcess.h) hands the job to a child process of its own, because the physics library
// writes global counters on every contact query and threads of one process slow each other down on
// them, where processes do not.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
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

// Checks one job at a time, on the pool thread that owns it.
class CheckLane {
 public:
  virtual ~CheckLane() = default;
  virtual Verdict check(const CheckJob& job) = 0;
};

// Calls the checker on the lane's own thread.
class CheckerLane final : public CheckLane {
 public:
  explicit CheckerLane(RecordChecker& checker) : checker_(checker) {}
  Verdict check(const CheckJob& job) override;

 private:
  RecordChecker& checker_;
};

class CheckPool {
 public:
  // `threads` in-process lanes on the same checker, at least 1.
  CheckPool(RecordChecker& checker, int threads, std::size_t maxQueued);
  // One thread per lane; at least one lane.
  CheckPool(std::vector<std::unique_ptr<CheckLane>> lanes, std::size_t maxQueued);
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
  void work(CheckLane& lane);

  std::vector<std::unique_ptr<CheckLane>> lanes_;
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
