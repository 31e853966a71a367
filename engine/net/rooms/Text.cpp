/*
 * Decodes UTF-8 strictly and builds the text checks on that one decoder. On broken bytes it
 * returns -1 and leaves the position where it was, so each caller picks its own answer: the length
 * count gives up at once, the control scan steps one byte on. textFits counts first, so its
 * control scan runs only on well-formed text.
 */
#include "engine/net/rooms/Text.h"

#include <cstdint>

namespace mopo::net::rooms {
namespace {

// Decodes the code point at text[i], advancing i; -1 when the bytes there are not valid UTF-8.
long nextCodePoint(std::string_view text, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
  const std::uint8_t lead = byte(i);
  int extra;
  long cp;
  long min;
  if (lead < 0x80) {
    ++i;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1, cp = lead & 0x1F, min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, cp = lead & 0x0F, min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, cp = lead & 0x07, min = 0x10000;
  } else {
    return -1;
  }
  // Keeps the reads below inside the text: a two-byte lead as the last byte leaves 1 byte, and 1
  // <= 1 refuses it.
  if (text.size() - i <= static_cast<std::size_t>(extra)) return -1;
  for (int k = 1; k <= extra; ++k) {
    const std::uint8_t b = byte(i + k);
    if ((b & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (b & 0x3F);
  }
  // The bytes C0 80 decode to 0, under the two-byte minimum of 0x80, so they are refused.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
  i += static_cast<std::size_t>(extra) + 1;
  return cp;
}

bool isControl(long cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

}  // namespace

std::optional<std::size_t> utf8Length(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++count)
    if (nextCodePoint(text, i) < 0) return std::nullopt;
  return count;
}

bool hasControlCharacter(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const long cp = nextCodePoint(text, i);
    if (cp < 0) {
      ++i;  // broken bytes are utf8Length's concern; keep scanning
      continue;
    }
    if (isControl(cp)) return true;
  }
  return false;
}

bool textFits(std::string_view text, std::size_t maxChars, bool allowControl) {
  const auto length = utf8Length(text);
  return length && *length <= maxChars && (allowControl || !hasControlCharacter(text));
}

}  // namespace mopo::net::rooms
