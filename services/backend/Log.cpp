/*
 * Writes stamped lines to standard error, one at a time under a lock shared by all callers.
 */
#include "services/backend/Log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace mopo::backend {

void logLine(std::string_view text) {
  static std::mutex mutex;
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  std::lock_guard lock(mutex);
  // The precision bounds the read, since a string_view may lack a terminating null.
  std::fprintf(stderr, "%s mopo-server: %.*s\n", stamp, static_cast<int>(text.size()), text.data());
}

}  // namespace mopo::backend
