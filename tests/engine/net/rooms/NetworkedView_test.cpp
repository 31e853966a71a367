// What a networked object's view does on its own: the typed record its observed components write and
// read, and how often the owner's view sends one.
#include "engine/net/rooms/NetworkedView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace mopo::net::rooms {
namespace {

// A record goes out as the codec's values and comes back value for value, whatever the kinds.
TEST(StreamRecordTest, ValuesReadBackInOrderThroughTheCodec) {
  std::vector<Value> written;
  StreamRecord out(written);
  EXPECT_TRUE(out.isWriting());
  out.writeInt(-7);
  out.writeText("Sämi");
  out.writeFloat(2.5f);
  out.writeBool(true);
  out.writeVec({1.f, -3.f});

  std::vector<std::uint8_t> bytes;
  ByteWriter w(bytes);
  for (const Value& v : written) writeValue(w, v);
  std::vector<Value> arrived;
  ASSERT_TRUE(splitRecord(bytes, arrived));

  StreamRecord in{std::span<const Value>(arrived)};
  EXPECT_TRUE(in.isReading());
  EXPECT_EQ(in.readInt(), -7);
  EXPECT_EQ(in.readText(), "Sämi");
  EXPECT_EQ(in.readFloat(), 2.5f);
  EXPECT_TRUE(in.readBool());
  const Vec2 v = in.readVec();
  EXPECT_EQ(v.x, 1.f);
  EXPECT_EQ(v.y, -3.f);
  EXPECT_TRUE(in.ok());
  EXPECT_TRUE(in.atEnd());
}

// A read of another kind, or past the end, gives the kind's zero and marks the record bad for good.
TEST(StreamRecordTest, AWrongOrMissingValueMarksTheRecordBad) {
  const std::vector<Value> values = {Value{std::int32_t{4}}, Value{std::string("x")}};
  StreamRecord wrongKind{std::span<const Value>(values)};
  EXPECT_EQ(wrongKind.readFloat(), 0.f);
  EXPECT_EQ(wrongKind.readInt(), 0) << "stays bad once bad";
  EXPECT_FALSE(wrongKind.ok());

  StreamRecord tooFew{std::span<const Value>(values)};
  EXPECT_EQ(tooFew.readInt(), 4);
  EXPECT_EQ(tooFew.readText(), "x");
  EXPECT_TRUE(tooFew.ok());
  EXPECT_EQ(tooFew.readText(), "");
  EXPECT_FALSE(tooFew.ok());
}

// Records per second of frames at 60 a second: the rate as set, never above the service's cap, none
// when switched off, and one record for a long frame rather than a burst.
TEST(NetworkedViewTest, SendsAtItsRateHeldToTheCap) {
  struct Case {
    float rate;
    int frames;
    float frameSeconds;
    int sends;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<Case> cases = {
      {10, 60, 1.f / 60, 10}, {60, 60, 1.f / 60, 60}, {1000, 60, 1.f / 60, 60}, {1, 60, 1.f / 60, 1},
      {0, 60, 1.f / 60, 0},   {-3, 60, 1.f / 60, 0},  {nan, 60, 1.f / 60, 0},   {10, 4, 1.f, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate) + " a second, frames of " + std::to_string(c.frameSeconds) + " s");
    NetworkedView view;
    view.sendRate = c.rate;
    int sends = 0;
    for (int i = 0; i < c.frames; ++i) sends += view.sendDue(i * static_cast<double>(c.frameSeconds));
    EXPECT_EQ(sends, c.sends);
  }
}

}  // namespace
}  // namespace mopo::net::rooms
