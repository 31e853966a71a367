/*
 * Turns values into bytes and back: one tag byte, then a payload whose size follows from the tag
 * or, for text, from a 16-bit length. A record is such values end to end with no count, so reading
 * stops only at the end of the bytes or at a failure. The writer, readValue and checkRecord each
 * spell out this layout and must change together.
 */
#include "engine/net/rooms/Values.h"

#include <algorithm>
#include <cmath>

#include "engine/net/rooms/Text.h"

namespace mopo::net::rooms {

void writeValue(ByteWriter& w, const Value& v) {
  struct Visit {
    ByteWriter& w;
    void operator()(std::monostate) { w.u8(static_cast<std::uint8_t>(ValueTag::Null)); }
    void operator()(bool b) {
      w.u8(static_cast<std::uint8_t>(ValueTag::Bool));
      w.u8(b ? 1 : 0);
    }
    void operator()(std::int32_t i) {
      w.u8(static_cast<std::uint8_t>(ValueTag::Int));
      w.i32(i);
    }
    void operator()(float f) {
      w.u8(static_cast<std::uint8_t>(ValueTag::Float));
      w.f32(f);
    }
    void operator()(const std::string& s) {
      w.u8(static_cast<std::uint8_t>(ValueTag::Text));
      // A text longer than a length field can say is cut; callers check sizes before sending.
      const std::size_t n = std::min<std::size_t>(s.size(), 0xFFFF);
      // The text "hi" takes five bytes: the tag, a two-byte length of 2 and the two characters.
      w.u16(static_cast<std::uint16_t>(n));
      w.bytes(std::string_view(s).substr(0, n));
    }
  };
  std::visit(Visit{w}, v);
}

Value readValue(ByteReader& r) {
  switch (static_cast<ValueTag>(r.u8())) {
    case ValueTag::Null:
      return std::monostate{};
    case ValueTag::Bool: {
      const std::uint8_t b = r.u8();
      if (b > 1) r.fail();
      return b == 1;
    }
    case ValueTag::Int:
      return r.i32();
    case ValueTag::Float: {
      const float f = r.f32();
      if (!std::isfinite(f)) r.fail();
      return f;
    }
    case ValueTag::Text: {
      const auto bytes = r.take(r.u16());
      return std::string(bytes.begin(), bytes.end());
    }
  }
  // An unknown tag ends up here; the reader keeps the failure, and the null returned only fills
  // the place.
  r.fail();
  return std::monostate{};
}

bool splitRecord(std::span<const std::uint8_t> bytes, std::vector<Value>& out) {
  out.clear();
  ByteReader r(bytes);
  while (r.ok() && !r.atEnd()) out.push_back(readValue(r));
  // On false, out still holds what was read up to the failure.
  return r.ok();
}

RecordCheck checkRecord(std::span<const std::uint8_t> bytes, std::size_t maxTextChars) {
  ByteReader r(bytes);
  bool textTooLong = false;  // a broken record is reported as broken, whatever its texts
  while (r.ok() && !r.atEnd()) {
    const auto tag = static_cast<ValueTag>(r.u8());
    if (tag == ValueTag::Text) {
      const auto text = r.take(r.u16());
      // A text cut short is not measured; the loop ends and the record counts as malformed.
      if (!r.ok()) break;
      const std::string_view view(reinterpret_cast<const char*>(text.data()), text.size());
      // textFits also refuses broken UTF-8 and control characters, so those are reported as
      // TextTooLong too.
      textTooLong = textTooLong || !textFits(view, maxTextChars);
    } else if (tag == ValueTag::Bool) {
      if (r.u8() > 1) r.fail();
    } else if (tag == ValueTag::Int) {
      r.u32();
    } else if (tag == ValueTag::Float) {
      if (!std::isfinite(r.f32())) r.fail();
    } else if (tag != ValueTag::Null) {
      r.fail();
    }
  }
  if (!r.ok()) return RecordCheck::Malformed;
  return textTooLong ? RecordCheck::TextTooLong : RecordCheck::Good;
}

}  // namespace mopo::net::rooms
