#include "engine/render/PicturePrefetch.h"

#include <algorithm>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "engine/render/PictureSource.h"
#include "engine/render/RasterGate.h"

namespace mopo {

PicturePrefetch::PicturePrefetch(PictureSource& source, RenderBackend* textureMaker, RasterGate* gate)
    : source_(source), textureMaker_(textureMaker), gate_(gate), thread_([this] { work(); }) {}

PicturePrefetch::~PicturePrefetch() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

bool PicturePrefetch::known(std::uint64_t key) const {
  if (working_ && inWork_ == key) return true;
  if (std::any_of(queue_.begin(), queue_.end(), [key](const Job& j) { return j.key == key; })) return true;
  return std::any_of(done_.begin(), done_.end(), [key](const Done& d) { return d.key == key; });
}

void PicturePrefetch::add(std::uint64_t key, PictureId id, int pixels, Need need) {
  {
    std::lock_guard lock(mutex_);
    if (known(key)) return;
    if (queue_.size() >= kMaxQueued) {
      const auto least = std::max_element(queue_.begin(), queue_.end(), [](const Job& a, const Job& b) { return a.need < b.need; });
      if (least->need <= need) return;
      queue_.erase(least);  // asked for again by a later frame
    }
    queue_.push_back({key, id, pixels, need});
  }
  wake_.notify_one();
}

std::vector<PicturePrefetch::Done> PicturePrefetch::take(std::int64_t imageBytes) {
  std::vector<Done> out;
  std::lock_guard lock(mutex_);
  std::size_t n = 0;
  for (; n < done_.size(); ++n) {
    if (!done_[n].texture && !done_[n].image.empty()) {
      if (imageBytes <= 0 && n > 0) break;
      imageBytes -= std::int64_t{done_[n].image.width()} * done_[n].image.height() * 4;
    }
  }
  out.assign(std::make_move_iterator(done_.begin()), std::make_move_iterator(done_.begin() + static_cast<long>(n)));
  done_.erase(done_.begin(), done_.begin() + static_cast<long>(n));
  return out;
}

void PicturePrefetch::withdraw(const std::vector<std::uint64_t>& keys) {
  auto wanted = [&](std::uint64_t key) { return std::find(keys.begin(), keys.end(), key) != keys.end(); };
  std::unique_lock lock(mutex_);
  std::erase_if(queue_, [&](const Job& j) { return wanted(j.key); });
  finished_.wait(lock, [&] { return !working_ || !wanted(inWork_); });
}

bool PicturePrefetch::busy() {
  std::lock_guard lock(mutex_);
  return working_ || !queue_.empty();
}

void PicturePrefetch::make(const Job& job, Done& done) {
  // A big picture is drawn a band of rows at a time, so the drawing's scratch is a band's, not the
  // whole picture's (a backdrop's is tens of megabytes), and a frame's raster waits for no more than
  // one band. Where the texture can be made here and nothing wants the whole image, the texture takes
  // the bands as they come and the whole picture is never held.
  const auto [w, h] = source_.bandedSize(job.id, job.pixels);
  if (gate_) gate_->waitOpen();
  if (std::int64_t{w} * h < kBandFrom) {
    done.image = source_.rasterise(job.id, job.pixels);
  } else if (textureMaker_ && !source_.keepsWhatItDraws(job.id)) {
    done.texture = textureMaker_->createTextureInRows(w, h, [&](int rowBegin, int rowEnd, Image& image) {
      drawBands(job, rowBegin, rowEnd, image);
    });
    return;
  } else {
    done.image = Image(w, h);
    drawBands(job, 0, h, done.image);
    source_.rasterisedInRows(job.id, job.pixels, done.image);
  }
  if (textureMaker_ && !done.image.empty()) {
    done.texture = textureMaker_->createTexture(done.image);
    done.image = Image();
  }
}

void PicturePrefetch::drawBands(const Job& job, int rowBegin, int rowEnd, Image& image) {
  for (int row = rowBegin; row < rowEnd; row += kBandRows) {
    if (row > 0 && gate_) gate_->waitOpen();
    source_.rasteriseRows(job.id, job.pixels, row, std::min(rowEnd, row + kBandRows), image);
  }
}

void PicturePrefetch::work() {
#if defined(__linux__)
  // Behind the drawing thread: on a small machine, the frame in hand comes first.
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 5);
#endif
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    // The most needed first, then the smallest: a sign or a sprite is done in a moment and
    // may be on screen next, while a ground piece has the time its half screen of approach gives it.
    const auto next = std::min_element(queue_.begin(), queue_.end(), [](const Job& a, const Job& b) {
      return a.need != b.need ? a.need < b.need : a.pixels < b.pixels;
    });
    const Job job = *next;
    queue_.erase(next);
    inWork_ = job.key;
    working_ = true;
    lock.unlock();
    Done d{job.key, job.need, Image(), nullptr};
    make(job, d);
#if defined(__GLIBC__)
    // A picture's drawing leaves its scratch free in this thread's heap, which the C library keeps
    // for itself; handed back now, while nothing waits on this thread (under a millisecond).
    malloc_trim(0);
#endif
    lock.lock();
    done_.push_back(std::move(d));
    working_ = false;
    finished_.notify_all();
  }
}

}  // namespace mopo
