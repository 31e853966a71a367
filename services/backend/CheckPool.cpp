/*
 * Runs batches of checks on a fixed set of threads, one per lane, fed from a single queue.
 * checkAll queues pointers to its own jobs and verdicts and sleeps; a worker takes a task, checks
 * it unlocked, stores the verdict and wakes the caller when the batch's count reaches zero. One
 * mutex guards the queue, the counters and the batch counts.
 */
#include "services/backend/CheckPool.h"

#include <algorithm>
#include <exception>

#include "engine/net/backend/Protocol.h"

namespace mopo::backend {

// The jobs of one checkAll call: it waits until none is left.
struct CheckPool::Batch {
  std::size_t left = 0;
  std::condition_variable done;
};

// An exception leaving a worker thread would end the process, so it becomes a refusal of this job
// alone.
Verdict CheckerLane::check(const CheckJob& job) {
  try {
    return checker_.check(job.statistic, job.value, job.replay);
  } catch (const std::exception& e) {
    return Verdict::refuse(refusal::kBadReplay, std::string("the replay could not be run: ") + e.what());
  }
}

namespace {

std::vector<std::unique_ptr<CheckLane>> checkerLanes(RecordChecker& checker, int threads) {
  std::vector<std::unique_ptr<CheckLane>> lanes;
  for (int i = 0; i < std::max(1, threads); ++i) lanes.push_back(std::make_unique<CheckerLane>(checker));
  return lanes;
}

}  // namespace

CheckPool::CheckPool(RecordChecker& checker, int threads, std::size_t maxQueued)
    : CheckPool(checkerLanes(checker, threads), maxQueued) {}

CheckPool::CheckPool(std::vector<std::unique_ptr<CheckLane>> lanes, std::size_t maxQueued)
    : lanes_(std::move(lanes)), maxQueued_(maxQueued) {
  for (auto& lane : lanes_) workers_.emplace_back([this, l = lane.get()] { work(*l); });
}

CheckPool::~CheckPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  // Workers empty the queue before they leave, so the joins also wait for checks already accepted.
  wake_.notify_all();
  for (auto& t : workers_) t.join();
}

std::vector<Verdict> CheckPool::checkAll(const std::vector<CheckJob>& jobs) {
  std::vector<Verdict> verdicts(jobs.size());
  Batch batch;
  std::unique_lock lock(mutex_);
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    // The lock is held for the whole loop, so room is counted exactly: with 2 idle workers and
    // maxQueued 3, five jobs enter and a sixth is refused.
    if (stopping_ || workers_.empty() ||
        queue_.size() + static_cast<std::size_t>(running_) >= workers_.size() + maxQueued_) {
      verdicts[i] =
          Verdict::refuse(refusal::kBusy, "the server has too many records to check; send it again later");
      continue;
    }
    queue_.push_back({&jobs[i], &verdicts[i], &batch});
    ++batch.left;
  }
  wake_.notify_all();
  batch.done.wait(lock, [&] { return batch.left == 0; });
  return verdicts;
}

std::size_t CheckPool::waiting() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

int CheckPool::peakRunning() const {
  std::lock_guard lock(mutex_);
  return peak_;
}

void CheckPool::work(CheckLane& lane) {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, and every queued check has run
    Task task = queue_.front();
    queue_.pop_front();
    peak_ = std::max(peak_, ++running_);
    lock.unlock();
    Verdict v = lane.check(*task.job);
    lock.lock();
    --running_;
    *task.verdict = std::move(v);
    // Notified with the lock held: the batch lives on the caller's stack and is gone once checkAll
    // returns.
    if (--task.batch->left == 0) task.batch->done.notify_all();
  }
}

}  // namespace mopo::backend
