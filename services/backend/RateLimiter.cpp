/*
 * Spends tokens from per-key buckets, spread by key hash over shards with a mutex each, so only
 * keys of one shard wait for each other.
 */
#include "services/backend/RateLimiter.h"

#include <algorithm>
#include <functional>

namespace mopo::backend {

bool RateLimiter::allow(const std::string& key, std::int64_t nowMs) {
  if (rate_ <= 0) return true;
  Shard& shard = shards_[std::hash<std::string>{}(key) % kShards];
  std::lock_guard lock(shard.mutex);
  if (nowMs - shard.lastSweepMs > 60'000) sweep(shard, nowMs);
  auto [it, fresh] = shard.buckets.try_emplace(key, Bucket{burst_, nowMs});
  Bucket& b = it->second;
  // A clock that went back adds nothing and leaves lastMs alone. At rate 20 and burst 40, 500 ms
  // add 10 tokens.
  if (!fresh && nowMs > b.lastMs) {
    b.tokens = std::min(burst_, b.tokens + rate_ * static_cast<double>(nowMs - b.lastMs) / 1000.0);
    b.lastMs = nowMs;
  }
  if (b.tokens < 1) return false;
  b.tokens -= 1;
  return true;
}

void RateLimiter::sweep(Shard& shard, std::int64_t nowMs) {
  shard.lastSweepMs = nowMs;
  const double refillMs = burst_ / rate_ * 1000.0;
  std::erase_if(shard.buckets, [&](const auto& kv) {
    return static_cast<double>(nowMs - kv.second.lastMs) >= refillMs;
  });
}

}  // namespace mopo::backend
