#pragma once
// A small seeded generator (PCG32) so runs are repeatable on every platform and standard library.
#include <cstdint>

namespace mopo {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) { reseed(seed); }

  void reseed(std::uint64_t seed) {
    state_ = 0;
    next();
    state_ += seed;
    next();
  }
  std::uint32_t next() {
    std::uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + 1442695040888963407ULL;
    auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<std::uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
  }
  // Uniform integer in [lo, hiExclusive); lo when the range is empty.
  int range(int lo, int hiExclusive) {
    if (hiExclusive <= lo) return lo;
    auto span = static_cast<std::uint32_t>(hiExclusive - lo);
    std::uint32_t threshold = (0u - span) % span;  // rejection keeps it unbiased
    std::uint32_t r;
    do r = next();
    while (r < threshold);
    return lo + static_cast<int>(r % span);
  }
  // Uniform float in [0, 1).
  float value() { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }
  // Uniform float in [lo, hi].
  float range(float lo, float hi) { return lo + (hi - lo) * value(); }

 private:
  std::uint64_t state_ = 0;
};

}  // namespace mopo
