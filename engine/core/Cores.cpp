/*
 * Counts the processors in the calling thread's affinity mask, falls back to the hardware count,
 * and never returns 0.
 */
#include "engine/core/Cores.h"

#include <sched.h>

#include <thread>

namespace mopo {

unsigned usableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return static_cast<unsigned>(n);
  }
  const unsigned hw = std::thread::hardware_concurrency();
  return hw > 0 ? hw : 1;
}

}  // namespace mopo
