#pragma once
// Typed values: what player properties, stream records and remote-call arguments are made of.
//
// On the wire a value is a one-byte tag followed by its payload (little-endian integers and floats,
// texts as a 16-bit byte length and UTF-8 bytes). A stream record is just values one after another;
// its length is the length of the record, so the game adds no framing of its own.
//
//   StreamRecordWriter w;  w.writeInt(5); w.writeText("hi"); w.writeFloat(1.5f);
//   StreamRecordReader r(w.bytes());  int bike = r.readInt(); ...  bool good = r.ok();
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "engine/net/rooms/Wire.h"

namespace mopo::net::rooms {

// Tags, only ever appended to.
enum class ValueTag : std::uint8_t { Null = 0, Bool = 1, Int = 2, Float = 3, Text = 4 };

// Null removes a property; the others are the game's four kinds of value.
using Value = std::variant<std::monostate, bool, std::int32_t, float, std::string>;

void writeValue(ByteWriter& w, const Value& v);
// Refuses unknown tags, bools other than 0 or 1, floats that are not finite and cut-off payloads.
Value readValue(ByteReader& r);

// Writes the values of one stream record on the owner's side.
class StreamRecordWriter {
 public:
  void writeInt(std::int32_t v) { writeValue(w_, Value{v}); }
  void writeFloat(float v) { writeValue(w_, Value{v}); }
  void writeBool(bool v) { writeValue(w_, Value{v}); }
  void writeText(const std::string& v) { writeValue(w_, Value{v}); }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  void clear() { bytes_.clear(); }

 private:
  std::vector<std::uint8_t> bytes_;
  ByteWriter w_{bytes_};
};

// Reads a record back in the order it was written. A read of the wrong kind or past the end marks
// the reader bad and returns 0, 0.0, false or ""; check ok() after the last read.
class StreamRecordReader {
 public:
  explicit StreamRecordReader(std::span<const std::uint8_t> bytes) : r_(bytes) {}
  std::int32_t readInt() { return read<std::int32_t>(); }
  float readFloat() { return read<float>(); }
  bool readBool() { return read<bool>(); }
  std::string readText() { return read<std::string>(); }
  bool ok() const { return r_.ok(); }
  bool atEnd() const { return r_.atEnd(); }

 private:
  template <class T>
  T read() {
    Value v = readValue(r_);
    if (auto* t = std::get_if<T>(&v)) return std::move(*t);
    r_.fail();
    return T{};
  }
  ByteReader r_;
};

// Splits a whole record into its values; false when any value is malformed.
bool splitRecord(std::span<const std::uint8_t> bytes, std::vector<Value>& out);

enum class RecordCheck { Good, Malformed, TextTooLong };
// Walks a record without copying it: every value well-formed, every text at most maxTextChars
// characters of well-formed UTF-8 without control characters.
RecordCheck checkRecord(std::span<const std::uint8_t> bytes, std::size_t maxTextChars);

}  // namespace mopo::net::rooms
