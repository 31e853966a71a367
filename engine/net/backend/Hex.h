#pragma once
// Bytes as lower-case hex digits: how keys, identifiers, tickets and their hashes are written.
#include <cstddef>
#include <string>

namespace mopo::net {

inline std::string hex(const unsigned char* data, std::size_t n) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out(n * 2, '0');
  for (std::size_t i = 0; i < n; ++i) {
    out[2 * i] = digits[data[i] >> 4];
    out[2 * i + 1] = digits[data[i] & 15];
  }
  return out;
}

}  // namespace mopo::net
