#pragma once
// Token buckets per key (a ticket hash, an address): `rate` requests a second on average, bursts of up
// to `burst`. A rate of 0 switches the limit off.
#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace mopo::backend {

class RateLimiter {
 public:
  RateLimiter(double rate, double burst) : rate_(rate), burst_(burst) {}

  // Takes one token for the key at time `nowMs`; false when its bucket is empty.
  bool allow(const std::string& key, std::int64_t nowMs);

 private:
  struct Bucket {
    double tokens = 0;
    std::int64_t lastMs = 0;
  };
  struct Shard {
    std::mutex mutex;
    std::unordered_map<std::string, Bucket> buckets;
    std::int64_t lastSweepMs = 0;
  };
  static constexpr std::size_t kShards = 16;
  // A bucket left alone long enough to be full again says nothing: it is dropped to bound memory.
  void sweep(Shard& shard, std::int64_t nowMs);

  double rate_;
  double burst_;
  std::array<Shard, kShards> shards_;
};

}  // namespace mopo::backend
