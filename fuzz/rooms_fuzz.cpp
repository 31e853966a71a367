// Feeds arbitrary packets to the room codec's decoder, as any peer on the network could.
// Beyond not crashing: whatever decodes must encode back to the very same bytes, and the stream
// record walkers must agree on what a well-formed record is.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>
#include <vector>

#include "engine/net/rooms/Messages.h"
#include "engine/net/rooms/Text.h"
#include "engine/net/rooms/Values.h"

using namespace mopo::net::rooms;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);

  const DecodeResult decoded = decode(bytes);
  if (decoded.ok) {
    const std::vector<std::uint8_t> again = encode(decoded.message);
    if (!std::equal(again.begin(), again.end(), bytes.begin(), bytes.end())) std::abort();
  } else if (decoded.error.empty()) {
    std::abort();  // a refusal always says why
  }

  std::vector<Value> values;
  const bool split = splitRecord(bytes, values);
  const RecordCheck check = checkRecord(bytes, 120);
  if (split != (check != RecordCheck::Malformed)) std::abort();

  StreamRecordReader reader(bytes);
  while (reader.ok() && !reader.atEnd()) reader.readText();

  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (textFits(text, 32) && !utf8Length(text)) std::abort();
  return 0;
}
