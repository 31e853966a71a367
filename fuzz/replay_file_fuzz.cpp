// The replay reader on any bytes: it never crashes, hangs or allocates without bound, and what it does
// read writes back to the same replay.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "game/ride/Replay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  mopo::ReplayRead read = mopo::decodeReplay(std::span(data, size));
  if (!read.replay) return 0;
  mopo::ReplayRead again = mopo::decodeReplay(mopo::encodeReplay(*read.replay));
  if (!again.replay || !(*again.replay == *read.replay)) std::abort();
  return 0;
}
