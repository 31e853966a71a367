#include "services/backend/Storage.h"

#include <algorithm>
#include <cerrno>

namespace mopo::backend {
namespace {

// Up to this many operations share one transaction; more wait for the next.
constexpr std::size_t kMaxBatch = 4096;

void resetOutputs(WriteOp& op) {
  if (auto* l = std::get_if<LoginOp>(&op)) {
    l->player.reset();
    l->created = false;
  } else if (auto* s = std::get_if<StatsOp>(&op)) {
    s->applied.clear();
  } else if (auto* u = std::get_if<UserDataOp>(&op)) {
    u->tooManyKeys = false;
  }
}

}  // namespace

Storage::~Storage() { stopWriter(); }

std::size_t Storage::laneOf(const WriteOp& op, std::size_t lanes) {
  if (lanes <= 1) return 0;
  auto byPlayer = [&](std::int64_t player) { return static_cast<std::size_t>(player) % lanes; };
  if (auto* l = std::get_if<LoginOp>(&op))
    return l->knownPlayer ? byPlayer(*l->knownPlayer) : std::hash<std::string>{}(l->idHash) % lanes;
  if (auto* s = std::get_if<StatsOp>(&op)) return byPlayer(s->player);
  if (auto* n = std::get_if<NameOp>(&op)) return byPlayer(n->player);
  if (auto* u = std::get_if<UserDataOp>(&op)) return byPlayer(u->player);
  return 0;
}

void Storage::startWriters(std::size_t lanes) {
  std::lock_guard lock(lanesMutex_);
  for (std::size_t i = 0; i < std::max<std::size_t>(lanes, 1); ++i) lanes_.push_back(std::make_unique<Lane>());
  for (std::size_t i = 0; i < lanes_.size(); ++i) lanes_[i]->thread = std::thread([this, i] { runWriter(i); });
}

void Storage::stopWriter() {
  std::lock_guard lock(lanesMutex_);
  if (stopped_) return;
  stopped_ = true;
  for (auto& lane : lanes_) {
    {
      std::lock_guard laneLock(lane->mutex);
      lane->stopping = true;
    }
    lane->wake.notify_all();
  }
  for (auto& lane : lanes_) lane->thread.join();
}

void Storage::write(WriteOp& op) {
  if (lanes_.empty()) throw StorageError("the storage is not open");
  Lane& lane = *lanes_[laneOf(op, lanes_.size())];
  Pending pending(&op);
  {
    std::lock_guard lock(lane.mutex);
    if (lane.stopping) throw StorageError("the storage is closing");
    lane.queue.push_back(&pending);
  }
  lane.wake.notify_one();
  // Only a signal handler interrupts the wait; it goes on.
  while (sem_wait(&pending.finished) != 0 && errno == EINTR) continue;
  if (pending.error) std::rethrow_exception(pending.error);
}

void Storage::runWriter(std::size_t index) {
  Lane& lane = *lanes_[index];
  std::vector<Pending*> batch;
  for (;;) {
    {
      std::unique_lock lock(lane.mutex);
      lane.wake.wait(lock, [&] { return lane.stopping || !lane.queue.empty(); });
      if (lane.queue.empty()) return;  // stopping, and nothing left to commit
      const std::size_t n = std::min(lane.queue.size(), kMaxBatch);
      batch.assign(lane.queue.begin(), lane.queue.begin() + static_cast<std::ptrdiff_t>(n));
      lane.queue.erase(lane.queue.begin(), lane.queue.begin() + static_cast<std::ptrdiff_t>(n));
    }
    commitOrSplit(batch, index);
    // A posted request may return and free its Pending at once: nothing of it is touched after.
    for (Pending* p : batch) sem_post(&p->finished);
  }
}

// One failing operation must not fail the others that happened to share its transaction: on a failed
// group commit each operation is tried again alone.
void Storage::commitOrSplit(std::vector<Pending*>& batch, std::size_t lane) {
  std::vector<WriteOp*> ops;
  ops.reserve(batch.size());
  for (Pending* p : batch) ops.push_back(p->op);
  try {
    commitBatch(ops, lane);
    return;
  } catch (...) {
    if (batch.size() == 1) {
      batch[0]->error = std::current_exception();
      return;
    }
  }
  for (Pending* p : batch) {
    resetOutputs(*p->op);
    try {
      commitBatch({p->op}, lane);
    } catch (...) {
      p->error = std::current_exception();
    }
  }
}

}  // namespace mopo::backend
