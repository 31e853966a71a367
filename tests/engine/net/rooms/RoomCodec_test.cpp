/*
 * Pins down the wire format of the room messages and of the stream records carried inside them.
 * Sample messages go through encode and decode and must come back equal, while cut, lengthened or
 * patched packets must be refused with an error. Stream records are written and read value by
 * value, split into a list, or only checked for form and text length. The last test covers the
 * text rule by itself, with its character count and the UTF-8 it refuses.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "engine/net/rooms/Messages.h"
#include "engine/net/rooms/Text.h"
#include "engine/net/rooms/Values.h"

namespace mopo::net::rooms {
namespace {

RejoinToken someToken() {
  RejoinToken t{};
  // Every byte differs from the others, so a token that comes back shifted or partly filled does
  // not compare equal.
  for (std::size_t i = 0; i < t.size(); ++i) t[i] = static_cast<std::uint8_t>(0xA0 + i);
  return t;
}

// Actors differ in each leading field: actor 1 gives false and -7, actor 2 gives true and -14. The
// properties hold one bool, int, float and text, so a round trip covers these four value kinds,
// negative numbers included.
PlayerInfo somePlayer(std::uint32_t actor) {
  return {actor, "Rider" + std::to_string(actor), actor % 2 == 0, -7 * static_cast<int>(actor),
          {{"IsPlayerReady", Value{true}}, {"PlayerLives", Value{3}}, {"f", Value{-1.25f}}, {"t", Value{std::string("x")}}}};
}

// One message of every kind, each field away from its default so a dropped or swapped field shows.
std::vector<Message> everyMessage() {
  const ObjectInfo bike{77, 3, "mopo5", {12.5f, -3.f, 90.f}};
  return {
      Hello{"1.4.2", "Sämi"},
      Rejoin{someToken()},
      JoinLobby{},
      LeaveLobby{},
      CreateRoom{"x2t-Fast", 5, 10000, false, true},
      JoinRoom{"x2t-Fast"},
      JoinRandomRoom{},
      LeaveRoom{},
      SetProperties{4, {{"IsPlayerReady", Value{false}}, {"gone", Value{}}}},
      SetScore{4, -12},
      SetNickname{"Sämi: hello*"},
      LoadScene{"online"},
      SetRoomSettings{false, false},
      StartCountdown{},
      CreateObject{9, "omalippu", {1.f, 100.f, 0.f}},
      RemoveObject{77},
      StreamState{77, {1, 2, 3, 0, 255}},
      RemoteCall{77, 99, "kerrotulos", {Value{std::string("Winner")}, Value{2}}},
      Welcome{0x0123456789ABCDEFull},
      Refused{MessageType::LoadScene, Reason::NotMaster, "only the master may do that"},
      Kicked{Reason::Malformed, "bad packet"},
      RoomList{300, {{"x0t-A", 1, 2}, {"Room 1234", 16, 16}}},
      Joined{"x1t-B", 8, 10000, true, false, 2, 1, someToken(), true, "online", true, 123456789,
             {somePlayer(1), somePlayer(2)}, {bike}},
      LeftRoom{},
      PlayerEntered{somePlayer(3)},
      PlayerLeft{3},
      PlayerActivity{3, false},
      MasterChanged{2},
      PropertiesChanged{2, {{"PlayerLoadedLevel", Value{true}}}},
      ScoreChanged{2, 999},
      NicknameChanged{2, "B"},
      SceneLoad{"online"},
      RoomSettingsChanged{true, false},
      CountdownStarted{42},
      ObjectCreated{bike, 9},
      ObjectRemoved{77},
      StreamRelay{77, {9, 8, 7}},
      RemoteCallRelay{77, 3, "kerrotulos", {Value{std::string("Winner")}}},
  };
}

TEST(RoomCodec, EveryMessageRoundTrips) {
  std::set<std::size_t> kinds;
  for (const Message& m : everyMessage()) {
    // The round trip alone would not notice a message kind that everyMessage leaves out.
    // Collecting the variant indices lets the count after the loop catch it.
    kinds.insert(m.index());
    const auto bytes = encode(m);
    const DecodeResult back = decode(bytes);
    ASSERT_TRUE(back.ok) << static_cast<int>(typeOf(m)) << ": " << back.error;
    EXPECT_EQ(back.message, m) << "message " << static_cast<int>(typeOf(m));
  }
  EXPECT_EQ(kinds.size(), std::variant_size_v<Message>) << "a message kind has no sample above";
}

TEST(RoomCodec, MessageNumbersAreFixed) {
  // Stored in peers: these numbers never change once released.
  EXPECT_EQ(encode(Hello{})[1], 1);
  // Byte 0 is the wire version and byte 1 the message number. Client messages take 1 to 18 and
  // server messages 19 to 38, so checking both ends of both ranges shows when a kind added or
  // removed in between shifts the numbers after it.
  EXPECT_EQ(encode(RemoteCall{})[1], 18);
  EXPECT_EQ(encode(Welcome{})[1], 19);
  EXPECT_EQ(encode(RemoteCallRelay{})[1], 38);
  EXPECT_TRUE(fromClient(MessageType::StreamState));
  EXPECT_FALSE(fromClient(MessageType::StreamRelay));
}

TEST(RoomCodec, EveryCutShortPacketIsRefused) {
  for (const Message& m : everyMessage()) {
    const auto bytes = encode(m);
    // Every shorter length is tried, from the empty packet up to one byte missing. Messages that
    // end in raw bytes, such as StreamState, can only pass if the packet carries their length
    // instead of taking whatever is left.
    for (std::size_t n = 0; n < bytes.size(); ++n)
      EXPECT_FALSE(decode(std::span(bytes).first(n)).ok) << "message " << static_cast<int>(typeOf(m)) << " cut to " << n;
    auto longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(decode(longer).ok) << "trailing byte after message " << static_cast<int>(typeOf(m));
  }
}

// Encodes a valid message and overwrites one byte, so a case differs from a good packet in a
// single place. The at() call throws when the offset lies outside the packet, so a stale offset
// fails the test.
std::vector<std::uint8_t> patched(const Message& m, std::size_t at, std::uint8_t value) {
  auto bytes = encode(m);
  bytes.at(at) = value;
  return bytes;
}

TEST(RoomCodec, BadHeadsAndValuesAreRefused) {
  std::vector<std::uint8_t> hugeList = {kWireVersion, static_cast<std::uint8_t>(MessageType::RoomList), 0, 0, 0, 0};
  hugeList.push_back(0x01), hugeList.push_back(0x01);  // 257 rooms claimed
  // Actor 1 takes four bytes, low byte first, and the two-byte count then claims 40 properties
  // with no bytes behind it.
  std::vector<std::uint8_t> lyingCount = {kWireVersion, static_cast<std::uint8_t>(MessageType::SetProperties), 1, 0, 0, 0, 40, 0};
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Offsets count from the packet's start. The value tag sits at 11: 2 for the head, 4 for the
  // actor, 2 for the property count, 2 for the key's length and 1 for the key "k". In JoinRoom the
  // text length begins right after the head, at 2.
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"other wire version", patched(JoinLobby{}, 0, kWireVersion + 1)},
      {"message number 0", patched(JoinLobby{}, 1, 0)},
      {"message number past the last", patched(JoinLobby{}, 1, 39)},
      {"message number 255", patched(JoinLobby{}, 1, 255)},
      {"bool of 2", patched(SetRoomSettings{true, true}, 2, 2)},
      {"value tag 9", patched(SetProperties{1, {{"k", Value{1}}}}, 2 + 4 + 2 + 2 + 1, 9)},
      {"NaN in a pose", encode(CreateObject{1, "mopo0", {nan, 0, 0}})},
      {"infinity in a value", encode(SetProperties{1, {{"k", Value{inf}}}})},
      {"more rooms than a list may hold", hugeList},
      {"count beyond the bytes left", lyingCount},
      {"text length beyond the packet", patched(JoinRoom{"ab"}, 2, 200)},
  };
  for (const auto& c : cases) {
    const DecodeResult r = decode(c.bytes);
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_FALSE(r.error.empty()) << c.what;
  }
}

TEST(RoomCodec, StreamRelayHeadMatchesTheFullEncoding) {
  const Bytes record = {4, 2, 0, 'h', 'i'};
  std::vector<std::uint8_t> built;
  // The head holds everything before the record, including its length, so a record can be appended
  // as it arrived without encoding it again. The result must match encode byte for byte, or the
  // two ways of sending would differ on the wire.
  encodeStreamRelayHead(5, record.size(), built);
  built.insert(built.end(), record.begin(), record.end());
  EXPECT_EQ(built, encode(StreamRelay{5, record}));
}

TEST(StreamRecord, TheBikeRecordReadsBackInOrder) {
  StreamRecordWriter w;
  w.writeInt(5), w.writeInt(4), w.writeInt(1), w.writeInt(3), w.writeInt(2);
  w.writeText("hello"), w.writeInt(1), w.writeFloat(123.5f), w.writeFloat(1.25f);

  // The record carries kinds and values but no names, so the reads must follow the order of the
  // writes exactly.
  StreamRecordReader r(w.bytes());
  EXPECT_EQ(r.readInt(), 5);
  EXPECT_EQ(r.readInt(), 4);
  EXPECT_EQ(r.readInt(), 1);
  EXPECT_EQ(r.readInt(), 3);
  EXPECT_EQ(r.readInt(), 2);
  EXPECT_EQ(r.readText(), "hello");
  EXPECT_EQ(r.readInt(), 1);
  EXPECT_EQ(r.readFloat(), 123.5f);
  EXPECT_EQ(r.readFloat(), 1.25f);
  EXPECT_TRUE(r.ok());
  EXPECT_TRUE(r.atEnd());
}

TEST(StreamRecord, ReadingOtherKindsOrPastTheEndFails) {
  StreamRecordWriter w;
  w.writeInt(5), w.writeText("a");
  {
    StreamRecordReader r(w.bytes());
    EXPECT_EQ(r.readFloat(), 0.f);  // an int is not a float
    EXPECT_FALSE(r.ok());
  }
  {
    StreamRecordReader r(w.bytes());
    r.readInt(), r.readText();
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.readInt(), 0);
    EXPECT_FALSE(r.ok());
  }
  std::vector<Value> values;
  EXPECT_TRUE(splitRecord(w.bytes(), values));
  EXPECT_EQ(values.size(), 2u);
  // Dropping one byte takes away the "a", while the text's length still claims one character, so
  // the split must fail.
  auto cut = w.bytes();
  cut.pop_back();
  EXPECT_FALSE(splitRecord(cut, values));
}

TEST(StreamRecord, CheckTellsBrokenRecordsFromLongTexts) {
  // The tail goes behind a complete int, text and float, which puts any broken bytes after the
  // text under test.
  const auto record = [](const std::string& text, std::vector<std::uint8_t> tail = {}) {
    StreamRecordWriter w;
    w.writeInt(1), w.writeText(text), w.writeFloat(2.f);
    auto bytes = w.bytes();
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
  };
  // A long text followed by an unknown tag must give Malformed, so the check has to read on to the
  // end after finding the text. TextTooLong also covers control characters, however short the
  // text. The "b" is joined on separately because "\x02b" would be read as one hex escape.
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    RecordCheck expected;
  } cases[] = {
      {"empty", {}, RecordCheck::Good},
      {"a chat line at the cap", record(std::string(120, 'c')), RecordCheck::Good},
      {"a chat line past the cap", record(std::string(121, 'c')), RecordCheck::TextTooLong},
      {"a control character", record(std::string("a\x02") + "b"), RecordCheck::TextTooLong},
      {"an unknown tag after a long text", record(std::string(121, 'c'), {0x65}), RecordCheck::Malformed},
      {"a cut-off float", record("ok", {static_cast<std::uint8_t>(ValueTag::Float), 0}), RecordCheck::Malformed},
  };
  for (const auto& c : cases) EXPECT_EQ(checkRecord(c.bytes, 120), c.expected) << c.what;
}

// The limit counts characters, not bytes: the five in "äöü€𝄞" take 2 + 2 + 2 + 3 + 4 = 13 bytes,
// yet fit a limit of 5. Control characters and invalid UTF-8 are refused whatever the length.
TEST(RoomText, LengthsAndControlCharacters) {
  const struct {
    std::string text;
    std::size_t max;
    bool fits;
  } cases[] = {
      {"", 32, true},
      {std::string(32, 'a'), 32, true},
      {std::string(33, 'a'), 32, false},
      {"äöü€𝄞", 5, true},  // five characters, more bytes
      {"äöü€𝄞", 4, false},
      {"tab\there", 32, false},
      {"bell\a", 32, false},
      {"del\x7f", 32, false},
      {"c1\xc2\x85", 32, false},          // U+0085
      {"\xc3\x28", 32, false},            // broken sequence
      {"\xc0\xaf", 32, false},            // overlong '/'
      {"\xed\xa0\x80", 32, false},        // surrogate
      {"\xf4\x90\x80\x80", 32, false},    // past U+10FFFF
      {"cut\xe2\x82", 32, false},
  };
  for (const auto& c : cases) EXPECT_EQ(textFits(c.text, c.max), c.fits) << c.text;
  // The third argument lets a line break through.
  EXPECT_TRUE(textFits("line\nbreak", 32, true));
}

}  // namespace
}  // namespace mopo::net::rooms
