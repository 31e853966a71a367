#include "engine/render/PictureTextures.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/render/ParallelFor.h"
#include "engine/render/PicturePrefetch.h"
#include "engine/render/PictureSource.h"
#include "engine/render/RasterGate.h"

namespace mopo {
namespace {

std::uint64_t keyOf(PictureId id, int pixels) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(id.index)) << 32) | static_cast<std::uint32_t>(pixels);
}

// Bucket k is ceil(kMinPixels * 1.25^k); a table keeps the per-draw lookup free of pow/log.
const std::vector<int>& bucketTable() {
  static const std::vector<int> table = [] {
    std::vector<int> t;
    double size = PictureTextures::kMinPixels;
    while (true) {
      int s = std::min(static_cast<int>(std::ceil(size - 1e-9)), PictureTextures::kMaxPixels);
      if (t.empty() || s > t.back()) t.push_back(s);
      if (s >= PictureTextures::kMaxPixels) break;
      size *= 1.25;
    }
    return t;
  }();
  return table;
}

}  // namespace

PictureTextures::PictureTextures(RenderBackend& backend, PictureSource* source, std::int64_t budgetBytes)
    : backend_(backend), source_(source), budget_(budgetBytes) {}

PictureTextures::~PictureTextures() = default;

void PictureTextures::prefetch(PictureId id, float pixels) {
  const int b = bucket(pixels);
  const std::uint64_t key = keyOf(id, b);
  if (auto it = entries_.find(key); it != entries_.end()) {
    it->second.lastWanted = frame_;
    return;
  }
  if (!source_ || !source_->rasterisesConcurrently()) return;
  background().add(key, id, b);
}

PicturePrefetch& PictureTextures::background() {
  if (!background_)
    background_ = std::make_unique<PicturePrefetch>(*source_, backend_.createsTexturesOnAnyThread() ? &backend_ : nullptr, gate_);
  return *background_;
}

void PictureTextures::expect(PictureId id, float pixels) {
  const int b = bucket(pixels);
  const std::uint64_t key = keyOf(id, b);
  if (auto it = entries_.find(key); it != entries_.end()) {
    it->second.lastExpected = frame_;
    return;
  }
  if (frame_ == 0 || !source_ || !source_->rasterisesConcurrently()) return;
  if (auto gone = expectedGone_.find(key); gone != expectedGone_.end()) {
    if (frame_ - gone->second < kExpectAgainFrames) return;
    expectedGone_.erase(gone);
  }
  background().add(key, id, b, PicturePrefetch::Need::Later);
}

bool PictureTextures::backgroundBusy() const { return background_ && background_->busy(); }

void PictureTextures::adopt(std::int64_t imageBytes) {
  if (!background_) return;
  for (PicturePrefetch::Done& d : background_->take(imageBytes)) {
    if (entries_.contains(d.key)) continue;
    ++prefetched_;
    Entry& e = insert(d.key, d.texture ? std::move(d.texture) : backend_.createTexture(d.image));
    // Still wanted as when asked for, until a frame says otherwise.
    (d.need == PicturePrefetch::Need::Soon ? e.lastWanted : e.lastExpected) = frame_;
  }
}

PictureTextures::Entry& PictureTextures::insert(std::uint64_t key, std::unique_ptr<Texture> texture) {
  Entry e;
  ++rasterisations_;
  e.texture = std::move(texture);
  e.lastUsed = frame_ - 1;  // not drawn yet
  bytes_ += e.bytes();
  return entries_[key] = std::move(e);
}

int PictureTextures::bucket(float pixels) {
  const auto& t = bucketTable();
  auto it = std::lower_bound(t.begin(), t.end(), pixels, [](int b, float p) { return static_cast<float>(b) < p; });
  return it == t.end() ? t.back() : *it;
}

const PictureTextures::Entry& PictureTextures::get(PictureId id, float pixels) {
  int b = bucket(pixels);
  auto [it, added] = entries_.try_emplace(keyOf(id, b));
  if (added) it->second = make(id, b);
  touch(it->second);
  return it->second;
}

void PictureTextures::touch(Entry& e) {
  if (e.lastUsed != frame_) frameBytes_ += e.bytes();
  e.lastUsed = frame_;
}

bool PictureTextures::has(PictureId id, float pixels) const {
  return entries_.contains(keyOf(id, bucket(pixels)));
}

void PictureTextures::prepare(const std::vector<std::pair<PictureId, float>>& wanted, ParallelFor& pool,
                              const std::function<void()>& meanwhile) {
  if (!source_) {
    if (meanwhile) meanwhile();
    return;
  }
  // What the background has under way is waited for rather than done twice.
  if (background_) {
    std::vector<std::uint64_t> keys;
    for (const auto& [id, pixels] : wanted) keys.push_back(keyOf(id, bucket(pixels)));
    background_->withdraw(keys);
    adopt(std::numeric_limits<std::int64_t>::max());
  }
  std::vector<std::pair<PictureId, int>> missing;
  for (const auto& want : wanted) {
    const PictureId id = want.first;  // a named copy: clang 14 cannot capture structured bindings
    const int b = bucket(want.second);
    const bool seen = std::any_of(missing.begin(), missing.end(),
                                  [&](const auto& m) { return m.first == id && m.second == b; });
    if (!seen && !entries_.contains(keyOf(id, b))) missing.emplace_back(id, b);
  }
  std::vector<Image> images(missing.size());
  std::vector<std::unique_ptr<Texture>> made(missing.size());
  const std::vector<Job> jobs = plan(missing, images, pool.threads());
  std::vector<bool> banded(missing.size(), false);
  for (const Job& job : jobs) banded[job.picture] = banded[job.picture] || job.rowEnd > 0;
  // Where the back-end allows it, a whole picture's texture is made by the thread that drew it, side
  // by side with the others, and its image goes at once.
  const bool anyThread = backend_.createsTexturesOnAnyThread();
  const std::function<void(int)> rasterise = [&](int j) {
    const Job& job = jobs[static_cast<std::size_t>(j)];
    const auto& [id, pixels] = missing[job.picture];
    if (job.rowEnd > 0) {
      source_->rasteriseRows(id, pixels, job.rowBegin, job.rowEnd, images[job.picture]);
      return;
    }
    images[job.picture] = source_->rasterise(id, pixels);
    if (anyThread) {
      made[job.picture] = backend_.createTexture(images[job.picture]);
      images[job.picture] = Image();
    }
  };
  const int count = static_cast<int>(jobs.size());
  if (source_->rasterisesConcurrently()) {
    const RasterGate::Closed closed(gate_);  // the frame waits for these: the background waits for it
    pool.start(count, rasterise);
    if (meanwhile) meanwhile();
    pool.finish();
  } else {
    if (meanwhile) meanwhile();
    for (int i = 0; i < count; ++i) rasterise(i);
  }
  // Each image goes as soon as its texture is made: a new scene's pictures are tens of megabytes.
  for (std::size_t i = 0; i < missing.size(); ++i) {
    if (banded[i]) source_->rasterisedInRows(missing[i].first, missing[i].second, images[i]);
    insert(keyOf(missing[i].first, missing[i].second), made[i] ? std::move(made[i]) : backend_.createTexture(images[i]));
    images[i] = Image();
  }
}

std::vector<PictureTextures::Job> PictureTextures::plan(const std::vector<std::pair<PictureId, int>>& missing,
                                                        std::vector<Image>& images, int threads) const {
  // A big picture (a backdrop) alone would keep one thread busy long after the others are done, so it
  // is cut into bands of rows; each band draws every shape, clipped to its rows.
  constexpr std::int64_t kBandPixels = 160 * 1024;
  std::vector<Job> jobs;
  for (std::size_t i = 0; i < missing.size(); ++i) {
    const auto [w, h] = source_->rasterisesConcurrently() && threads > 1
                            ? source_->bandedSize(missing[i].first, missing[i].second)
                            : std::pair<int, int>{0, 0};
    const std::int64_t area = std::int64_t{w} * h;
    const int bands = static_cast<int>(std::min<std::int64_t>({area / kBandPixels, h / 16, 2 * threads}));
    if (bands < 2) {
      jobs.push_back({i, 0, 0, area});
      continue;
    }
    images[i] = Image(w, h);
    for (int b = 0; b < bands; ++b) jobs.push_back({i, h * b / bands, h * (b + 1) / bands, area / bands});
  }
  // Largest first, so the last pieces to finish are small ones.
  std::stable_sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) { return a.weight > b.weight; });
  return jobs;
}

PictureTextures::Entry PictureTextures::make(PictureId id, int pixels) {
  Entry e;
  e.lastUsed = frame_ - 1;  // not drawn yet
  if (!source_) return e;
  ++rasterisations_;
  e.texture = backend_.createTexture(source_->rasterise(id, pixels));
  bytes_ += e.bytes();
  return e;
}

std::int64_t PictureTextures::residentBytes() const {
  std::int64_t bytes = 0;
  for (const auto& [key, e] : entries_)
    if (e.texture) bytes += e.texture->bytes();
  return bytes;
}

void PictureTextures::endFrame() {
  lastFrameBytes_ = frameBytes_;
  frameBytes_ = 0;
  const std::int64_t ended = frame_++;
  std::vector<std::pair<std::int64_t, std::uint64_t>> byAge, expected;
  std::int64_t idle = 0;  // the bytes of textures not drawn, nor about to be, in the frame just ended
  std::int64_t ahead = 0;  // of those, the ones expected
  bool expired = false;
  for (const auto& [key, e] : entries_) {
    if (e.texture) backend_.releaseIdle(*e.texture);
    const std::int64_t last = std::max(e.lastUsed, e.lastWanted);
    if (last >= ended) continue;
    if (e.lastExpected >= ended) {
      ahead += e.bytes();
      expected.emplace_back(last, key);
      continue;
    }
    idle += e.bytes();
    const bool large = e.bytes() >= kLargeBytes && ended - last >= kLargeIdleFrames;
    expired = expired || large;
    byAge.emplace_back(large ? -1 : last, key);
  }
  if (expired || idle > budget_) dropOldest(byAge, idle, budget_, false);
  if (ahead > kExpectedBudgetBytes) {
    // The largest go first, so more of the others stay.
    for (auto& [order, key] : expected) order = kMaxPixels * kMaxPixels * 4ll - entries_.find(key)->second.bytes();
    dropOldest(expected, ahead, kExpectedBudgetBytes, true);
  }
  bytesAhead_ = ahead;
}

// Drops in `order` (negative: whatever the budget) until the bytes left are within the budget.
void PictureTextures::dropOldest(std::vector<std::pair<std::int64_t, std::uint64_t>>& order, std::int64_t& bytes,
                                 std::int64_t budget, bool expected) {
  std::sort(order.begin(), order.end());
  for (const auto& [rank, key] : order) {
    if (rank >= 0 && bytes <= budget) break;
    bytes -= entries_.find(key)->second.bytes();
    if (expected) expectedGone_[key] = frame_;
    evict(key);
  }
}

void PictureTextures::evict(std::uint64_t key) {
  auto it = entries_.find(key);
  bytes_ -= it->second.bytes();
  ++evictions_;
  entries_.erase(it);
}

}  // namespace mopo
