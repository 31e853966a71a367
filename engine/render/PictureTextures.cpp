#include "engine/render/PictureTextures.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/ParallelFor.h"
#include "engine/render/PictureSource.h"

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

int PictureTextures::bucket(float pixels) {
  const auto& t = bucketTable();
  auto it = std::lower_bound(t.begin(), t.end(), pixels, [](int b, float p) { return static_cast<float>(b) < p; });
  return it == t.end() ? t.back() : *it;
}

const PictureTextures::Entry& PictureTextures::get(PictureId id, float pixels) {
  int b = bucket(pixels);
  auto [it, added] = entries_.try_emplace(keyOf(id, b));
  if (added) it->second = make(id, b);
  it->second.lastUsed = frame_;
  return it->second;
}

bool PictureTextures::has(PictureId id, float pixels) const {
  return entries_.contains(keyOf(id, bucket(pixels)));
}

void PictureTextures::prepare(const std::vector<std::pair<PictureId, float>>& wanted, ParallelFor& pool) {
  if (!source_) return;
  std::vector<std::pair<PictureId, int>> missing;
  for (const auto& [id, pixels] : wanted) {
    const int b = bucket(pixels);
    const bool seen = std::any_of(missing.begin(), missing.end(),
                                  [&](const auto& m) { return m.first == id && m.second == b; });
    if (!seen && !entries_.contains(keyOf(id, b))) missing.emplace_back(id, b);
  }
  std::vector<Image> images(missing.size());
  auto rasterise = [&](int i) { images[i] = source_->rasterise(missing[i].first, missing[i].second); };
  if (source_->rasterisesConcurrently())
    pool.run(static_cast<int>(missing.size()), rasterise);
  else
    for (int i = 0; i < static_cast<int>(missing.size()); ++i) rasterise(i);
  for (std::size_t i = 0; i < missing.size(); ++i) {
    Entry e;
    ++rasterisations_;
    e.texture = backend_.createTexture(images[i]);
    e.lastUsed = frame_;
    bytes_ += e.bytes();
    entries_[keyOf(missing[i].first, missing[i].second)] = std::move(e);
  }
}

PictureTextures::Entry PictureTextures::make(PictureId id, int pixels) {
  Entry e;
  if (!source_) return e;
  ++rasterisations_;
  e.texture = backend_.createTexture(source_->rasterise(id, pixels));
  bytes_ += e.bytes();
  return e;
}

void PictureTextures::endFrame() {
  ++frame_;
  if (bytes_ <= budget_) return;
  std::vector<std::pair<std::int64_t, std::uint64_t>> byAge;
  for (const auto& [key, e] : entries_)
    if (e.lastUsed < frame_ - 1) byAge.emplace_back(e.lastUsed, key);
  std::sort(byAge.begin(), byAge.end());
  for (const auto& [age, key] : byAge) {
    if (bytes_ <= budget_) break;
    auto it = entries_.find(key);
    bytes_ -= it->second.bytes();
    entries_.erase(it);
  }
}

}  // namespace mopo
