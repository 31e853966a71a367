#include "services/backend/Storage.h"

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

void Storage::startWriter() {
  writer_ = std::thread([this] { runWriter(); });
}

void Storage::stopWriter() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ && !writer_.joinable()) return;
    stopping_ = true;
  }
  wake_.notify_all();
  if (writer_.joinable()) writer_.join();
}

void Storage::write(WriteOp& op) {
  Pending pending{&op, nullptr, false, {}};
  {
    std::unique_lock lock(mutex_);
    if (stopping_) throw StorageError("the storage is closing");
    queue_.push_back(&pending);
    wake_.notify_one();
    pending.finished.wait(lock, [&] { return pending.done; });
  }
  if (pending.error) std::rethrow_exception(pending.error);
}

void Storage::runWriter() {
  std::vector<Pending*> batch;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping, and nothing left to commit
      const std::size_t n = std::min(queue_.size(), kMaxBatch);
      batch.assign(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
      queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
    }
    commitOrSplit(batch);
    std::lock_guard lock(mutex_);
    for (Pending* p : batch) {
      p->done = true;
      p->finished.notify_one();
    }
  }
}

// One failing operation must not fail the others that happened to share its transaction: on a failed
// group commit each operation is tried again alone.
void Storage::commitOrSplit(std::vector<Pending*>& batch) {
  std::vector<WriteOp*> ops;
  ops.reserve(batch.size());
  for (Pending* p : batch) ops.push_back(p->op);
  try {
    commitBatch(ops);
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
      commitBatch({p->op});
    } catch (...) {
      p->error = std::current_exception();
    }
  }
}

}  // namespace mopo::backend
