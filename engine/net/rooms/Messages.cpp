/*
 * Turns room messages into wire packets and back. Each packet is a version byte, a message number
 * and then the message's fields in a fixed order. One fields() overload per struct names that
 * order, and passing it a Writer or a Reader decides the direction, so the two cannot drift apart.
 * encode() picks the overload through the variant, while decode() checks the head, looks up a
 * decoder by message number and insists that the packet is used up exactly. Reordering, adding or
 * dropping a field changes the wire format for peers built with the old list.
 */
#include "engine/net/rooms/Messages.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace mopo::net::rooms {
namespace {

// ---- the fields of each message, in wire order; one list serves both the writer and the reader ----

template <class F> void fields(F& f, Pose& m) { f(m.x), f(m.y), f(m.angle); }
// The value goes through the Value overload, so its encoding is left to writeValue and readValue.
template <class F> void fields(F& f, Property& m) { f(m.key), f(m.value); }
template <class F> void fields(F& f, PlayerInfo& m) {
  f(m.actor), f(m.nickname), f(m.active), f(m.score), f.list(m.properties, kMaxProperties);
}
// The pose is a struct, so f falls to the nested template, which calls fields() for Pose: x, y and
// angle land inline, with no length or marker around them.
template <class F> void fields(F& f, ObjectInfo& m) { f(m.id), f(m.owner), f(m.templateName), f(m.pose); }
template <class F> void fields(F& f, RoomInfo& m) { f(m.name), f(m.players), f(m.maxPlayers); }

template <class F> void fields(F& f, Hello& m) { f(m.appVersion), f(m.nickname); }
template <class F> void fields(F& f, Rejoin& m) { f(m.token); }
// Messages without fields still need an overload, because encode and decodeAs instantiate fields()
// for every alternative. Such a packet is just the two head bytes, and decode refuses anything
// after them.
template <class F> void fields(F&, JoinLobby&) {}
template <class F> void fields(F&, LeaveLobby&) {}
template <class F> void fields(F& f, CreateRoom& m) {
  f(m.name), f(m.maxPlayers), f(m.playerKeepMs), f(m.open), f(m.visible);
}
template <class F> void fields(F& f, JoinRoom& m) { f(m.name); }
template <class F> void fields(F&, JoinRandomRoom&) {}
template <class F> void fields(F&, LeaveRoom&) {}
template <class F> void fields(F& f, SetProperties& m) { f(m.actor), f.list(m.properties, kMaxProperties); }
template <class F> void fields(F& f, SetScore& m) { f(m.actor), f(m.score); }
template <class F> void fields(F& f, SetNickname& m) { f(m.nickname); }
template <class F> void fields(F& f, LoadScene& m) { f(m.name); }
template <class F> void fields(F& f, SetRoomSettings& m) { f(m.open), f(m.visible); }
template <class F> void fields(F&, StartCountdown&) {}
template <class F> void fields(F& f, CreateObject& m) { f(m.ref), f(m.templateName), f(m.pose); }
template <class F> void fields(F& f, RemoveObject& m) { f(m.id); }
template <class F> void fields(F& f, StreamState& m) { f(m.id), f(m.record); }
template <class F> void fields(F& f, RemoteCall& m) {
  f(m.id), f(m.sender), f(m.method), f.list(m.arguments, kMaxArguments);
}
template <class F> void fields(F& f, Welcome& m) { f(m.serverTimeMs); }
template <class F> void fields(F& f, Refused& m) { f(m.request), f(m.reason), f(m.text); }
template <class F> void fields(F& f, Kicked& m) { f(m.reason), f(m.text); }
template <class F> void fields(F& f, RoomList& m) { f(m.total), f.list(m.rooms, kMaxListedRooms); }
// Lists nest here: each player carries its own property list with its own count and limit. A
// member left out of this list would compile, yet never be sent, and would keep its initial value
// at the receiver.
template <class F> void fields(F& f, Joined& m) {
  f(m.name), f(m.maxPlayers), f(m.playerKeepMs), f(m.open), f(m.visible), f(m.actor), f(m.master),
      f(m.token), f(m.rejoined), f(m.scene), f(m.countdownRunning), f(m.countdownStartMs),
      f.list(m.players, kMaxPlayersPerRoom), f.list(m.objects, kMaxObjectsInRoom);
}
template <class F> void fields(F&, LeftRoom&) {}
template <class F> void fields(F& f, PlayerEntered& m) { f(m.player); }
template <class F> void fields(F& f, PlayerLeft& m) { f(m.actor); }
template <class F> void fields(F& f, PlayerActivity& m) { f(m.actor), f(m.active); }
template <class F> void fields(F& f, MasterChanged& m) { f(m.actor); }
template <class F> void fields(F& f, PropertiesChanged& m) { f(m.actor), f.list(m.properties, kMaxProperties); }
template <class F> void fields(F& f, ScoreChanged& m) { f(m.actor), f(m.score); }
template <class F> void fields(F& f, NicknameChanged& m) { f(m.actor), f(m.nickname); }
template <class F> void fields(F& f, SceneLoad& m) { f(m.name); }
template <class F> void fields(F& f, RoomSettingsChanged& m) { f(m.open), f(m.visible); }
template <class F> void fields(F& f, CountdownStarted& m) { f(m.startMs); }
template <class F> void fields(F& f, ObjectCreated& m) { f(m.object), f(m.ref); }
template <class F> void fields(F& f, ObjectRemoved& m) { f(m.id); }
template <class F> void fields(F& f, StreamRelay& m) { f(m.id), f(m.record); }
template <class F> void fields(F& f, RemoteCallRelay& m) {
  f(m.id), f(m.sender), f(m.method), f.list(m.arguments, kMaxArguments);
}

// Texts and byte strings longer than a 16-bit length are cut at the writer; senders check sizes first.
constexpr std::size_t kMaxLength = 0xFFFF;

// Takes fields by non-const reference only so that these overloads beat the nested-struct template.
struct Writer {
  ByteWriter& w;
  void operator()(std::uint8_t v) { w.u8(v); }
  void operator()(std::uint32_t v) { w.u32(v); }
  void operator()(std::int32_t v) { w.i32(v); }
  void operator()(std::uint64_t v) { w.u64(v); }
  void operator()(float v) { w.f32(v); }
  void operator()(bool v) { w.u8(v ? 1 : 0); }
  void operator()(MessageType v) { w.u8(static_cast<std::uint8_t>(v)); }
  void operator()(Reason v) { w.u8(static_cast<std::uint8_t>(v)); }
  // The length is the cut one, so it agrees with the bytes that follow: a text of 70000 bytes goes
  // out as length 65535 and its first 65535 bytes. The cut counts bytes, so it may split a
  // multi-byte character.
  void operator()(std::string& s) {
    const std::size_t n = std::min(s.size(), kMaxLength);
    w.u16(static_cast<std::uint16_t>(n));
    w.bytes(std::string_view(s).substr(0, n));
  }
  void operator()(Bytes& b) {
    const std::size_t n = std::min(b.size(), kMaxLength);
    w.u16(static_cast<std::uint16_t>(n));
    w.bytes(std::span(b).first(n));
  }
  // A token has a fixed size known to both sides, so it carries no length.
  void operator()(RejoinToken& t) { w.bytes(t); }
  void operator()(Value& v) { writeValue(w, v); }
  template <class T>
  void operator()(T& nested) { fields(*this, nested); }
  template <class T>
  void list(std::vector<T>& items, std::size_t max) {
    // Items beyond max are dropped without an error, and the count written is the reduced one,
    // which keeps the reader in step. max must fit in 16 bits or the count below would wrap.
    const std::size_t n = std::min(items.size(), max);
    w.u16(static_cast<std::uint16_t>(n));
    for (std::size_t i = 0; i < n; ++i) (*this)(items[i]);
  }
};

// Mirror of Writer: each overload must consume just what its counterpart there produces. A bad
// value only marks the ByteReader as failed; reading goes on, and decodeAs looks at the mark once
// at the end.
struct Reader {
  ByteReader& r;
  void operator()(std::uint8_t& v) { v = r.u8(); }
  void operator()(std::uint32_t& v) { v = r.u32(); }
  void operator()(std::int32_t& v) { v = r.i32(); }
  void operator()(std::uint64_t& v) { v = r.u64(); }
  // NaN and infinities fail the whole message. Writer does not test for them, so a sender that
  // lets one through finds out only by the receiver's refusal.
  void operator()(float& v) {
    v = r.f32();
    if (!std::isfinite(v)) r.fail();
  }
  // Just 0 and 1 are accepted, so each bool has a single encoding; a byte of 2 fails the message.
  void operator()(bool& v) {
    const std::uint8_t b = r.u8();
    if (b > 1) r.fail();
    v = b == 1;
  }
  // Numbers from a newer peer are kept as they are; the reader of a refusal only shows them.
  void operator()(MessageType& v) { v = static_cast<MessageType>(r.u8()); }
  void operator()(Reason& v) { v = static_cast<Reason>(r.u8()); }
  void operator()(std::string& s) {
    const auto bytes = r.take(r.u16());
    s.assign(bytes.begin(), bytes.end());
  }
  void operator()(Bytes& b) {
    const auto bytes = r.take(r.u16());
    b.assign(bytes.begin(), bytes.end());
  }
  void operator()(RejoinToken& t) {
    const auto bytes = r.take(t.size());
    // After a short read there may be fewer bytes than the token needs, so the token is left as it
    // was.
    if (r.ok()) std::copy(bytes.begin(), bytes.end(), t.begin());
  }
  void operator()(Value& v) { v = readValue(r); }
  template <class T>
  void operator()(T& nested) { fields(*this, nested); }
  template <class T>
  void list(std::vector<T>& items, std::size_t max) {
    const std::size_t n = r.u16();
    // Every item takes at least one byte, so a count beyond what is left is a lie; checked before any
    // memory is set aside for it.
    if (n > max || n > r.left()) return r.fail();
    items.resize(n);
    for (auto& item : items) {
      // Stops at the first item that fails; the remaining items keep their initial values, and
      // decodeAs throws the message away.
      if (!r.ok()) return;
      (*this)(item);
    }
  }
};

// ---- dispatch by message number: alternative i of Message is message number i + 1 ----

template <std::size_t... I>
constexpr bool numberedInOrder(std::index_sequence<I...>) {
  // Compares each alternative's kType with its position plus one, so the first alternative must
  // have number 1, the second 2, and so on without gaps. The kDecoders lookup depends on this.
  return ((static_cast<std::size_t>(std::variant_alternative_t<I, Message>::kType) == I + 1) && ...);
}
static_assert(numberedInOrder(std::make_index_sequence<std::variant_size_v<Message>>{}),
              "Message alternatives must be listed in message-number order");

using DecodeFn = bool (*)(ByteReader&, Message&);

// Decodes the body as alternative I, with the head already consumed. It fills a local message
// first, so out changes only when every field was read well.
template <std::size_t I>
bool decodeAs(ByteReader& r, Message& out) {
  std::variant_alternative_t<I, Message> m;
  Reader f{r};
  fields(f, m);
  if (!r.ok()) return false;
  out = std::move(m);
  return true;
}

// Builds one function pointer per alternative, in variant order, so the table grows by itself when
// Message gains an alternative.
template <std::size_t... I>
constexpr std::array<DecodeFn, sizeof...(I)> decoders(std::index_sequence<I...>) {
  return {&decodeAs<I>...};
}
// Indexed by message number minus one: number 3 is at index 2.
constexpr auto kDecoders = decoders(std::make_index_sequence<std::variant_size_v<Message>>{});

}  // namespace

// The returned view points at a string literal, so it stays valid for the whole run. The limits
// quoted in the sentences are typed by hand and do not follow a changed constant.
std::string_view reasonText(Reason reason) {
  switch (reason) {
    case Reason::None: return "no reason";
    case Reason::Malformed: return "message could not be decoded";
    case Reason::WrongVersion: return "unsupported wire version";
    case Reason::HelloFirst: return "hello expected first, once";
    case Reason::BadNickname: return "nickname must be 1 to 32 characters without control characters";
    case Reason::BadRoomName: return "room name must be 1 to 64 characters without control characters";
    case Reason::RoomNameTaken: return "a room of that name exists";
    case Reason::BadMaxPlayers: return "maximum players must be 2 to 16";
    case Reason::NoSuchRoom: return "no room of that name";
    case Reason::RoomClosed: return "room is closed";
    case Reason::RoomFull: return "room is full";
    case Reason::NoRandomRoom: return "no open room has a place";
    case Reason::NotInRoom: return "not in a room";
    case Reason::AlreadyInRoom: return "already in a room";
    case Reason::NotMaster: return "only the master may do that";
    case Reason::NotOwner: return "only the object's owner may do that";
    case Reason::NotYourPlayer: return "a player may set only its own properties and score";
    case Reason::ObjectLimit: return "too many objects for one player";
    case Reason::StreamTooLarge: return "stream record too large or malformed";
    case Reason::StreamRate: return "too many stream sends per second for one object";
    case Reason::CallRate: return "too many remote calls per second";
    case Reason::BadText: return "text too long or with control characters";
    case Reason::NoSuchObject: return "no object of that id";
    case Reason::RejoinExpired: return "rejoin token unknown or expired";
    case Reason::ReplacedByRejoin: return "the player rejoined from another connection";
    case Reason::BadProperty: return "property key or value not allowed";
    case Reason::BadSceneName: return "scene name must be 1 to 64 characters without control characters";
    case Reason::ServerFull: return "server is full";
    case Reason::BadKeepTime: return "player keep time too long";
    case Reason::ServerStopping: return "server is stopping";
    case Reason::WrongDirection: return "that message is the server's to send";
  }
  // Reached by numbers that name no enumerator, which Reader lets through in a Refused or Kicked
  // message.
  return "unknown reason";
}

// A plain range test, so it holds only while the client's messages are numbered in one block from
// Hello to RemoteCall. A new client message must be numbered inside that block.
bool fromClient(MessageType type) {
  return static_cast<std::uint8_t>(type) >= static_cast<std::uint8_t>(MessageType::Hello) &&
         static_cast<std::uint8_t>(type) <= static_cast<std::uint8_t>(MessageType::RemoteCall);
}

// Reads the number from the type of the alternative held; decay_t strips the const and reference
// that would hide kType.
MessageType typeOf(const Message& m) {
  return std::visit([](const auto& alt) { return std::decay_t<decltype(alt)>::kType; }, m);
}

void encode(const Message& m, std::vector<std::uint8_t>& out) {
  ByteWriter w(out);
  w.u8(kWireVersion);
  w.u8(static_cast<std::uint8_t>(typeOf(m)));
  Writer f{w};
  // The writer only reads the fields; fields() takes them non-const so one list serves both ways.
  std::visit([&](const auto& alt) { fields(f, const_cast<std::decay_t<decltype(alt)>&>(alt)); }, m);
}

std::vector<std::uint8_t> encode(const Message& m) {
  std::vector<std::uint8_t> out;
  encode(m, out);
  return out;
}

// Never reports success halfway: ok is set only after the head, the fields and the end of the
// packet have all passed. On failure, error says which step refused it.
DecodeResult decode(std::span<const std::uint8_t> packet) {
  DecodeResult result;
  ByteReader r(packet);
  const std::uint8_t version = r.u8();
  const std::uint8_t type = r.u8();
  if (!r.ok()) {
    result.error = "packet shorter than a message head";
    return result;
  }
  // Tested before the message number, since another wire version may number or lay out its
  // messages differently.
  if (version != kWireVersion) {
    result.error = "wire version " + std::to_string(version) + " is not " + std::to_string(kWireVersion);
    return result;
  }
  // Number 0 must be caught here as well, because the lookup below subtracts one and would index
  // outside the table.
  if (type == 0 || type > kDecoders.size()) {
    result.error = "unknown message number " + std::to_string(type);
    return result;
  }
  if (!kDecoders[type - 1](r, result.message)) {
    result.error = "message " + std::to_string(type) + " is cut short or holds a bad value";
    return result;
  }
  // Leftover bytes mean that the peer's field list differs from this one. result.message is
  // already filled at this point, so callers must go by ok and not by the message.
  if (!r.atEnd()) {
    result.error = "message " + std::to_string(type) + " has " + std::to_string(r.left()) + " bytes left over";
    return result;
  }
  result.ok = true;
  return result;
}

// Writes a StreamRelay packet up to, but not including, the record's bytes, which lets a caller
// append them without building a Message. The head is 1 + 1 + 4 + 2 = 8 bytes, and must stay in
// step with fields() for StreamRelay and with Writer's handling of Bytes.
void encodeStreamRelayHead(std::uint32_t id, std::size_t recordSize, std::vector<std::uint8_t>& out) {
  ByteWriter w(out);
  w.u8(kWireVersion);
  w.u8(static_cast<std::uint8_t>(MessageType::StreamRelay));
  w.u32(id);
  // Cut as in Writer, so for a record above 65535 bytes the caller must append only the first
  // 65535, or decode finds bytes left over.
  w.u16(static_cast<std::uint16_t>(std::min(recordSize, kMaxLength)));
}

}  // namespace mopo::net::rooms
