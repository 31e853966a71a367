#pragma once
// The room service's messages, shared by the server and the game's client.
//
// One ENet packet carries one message: a wire-version byte, a message-number byte, then the fields in
// the order they are declared below. Integers are little-endian, texts and byte strings carry a 16-bit
// length, lists a 16-bit count. decode() checks every read against the packet, refuses unknown
// numbers, other wire versions, bad values and bytes left over, and never reads past the packet.
//
// Message numbers are only ever appended to: a new message takes the next free number, an old one
// keeps its number for good.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/net/rooms/Values.h"

namespace mopo::net::rooms {

inline constexpr std::uint8_t kWireVersion = 1;

// ENet channels: everything but state streams is reliable and ordered.
inline constexpr std::uint8_t kReliableChannel = 0;
inline constexpr std::uint8_t kStreamChannel = 1;
inline constexpr std::size_t kChannelCount = 2;

// Hard bounds of the decoder itself; the service's caps (RoomServiceSettings) sit at or below them.
inline constexpr std::size_t kMaxListedRooms = 256;
inline constexpr std::size_t kMaxPlayersPerRoom = 16;
inline constexpr std::size_t kMaxProperties = 64;
inline constexpr std::size_t kMaxObjectsInRoom = 1024;
inline constexpr std::size_t kMaxArguments = 16;

enum class MessageType : std::uint8_t {
  // client to server
  Hello = 1,
  Rejoin = 2,
  JoinLobby = 3,
  LeaveLobby = 4,
  CreateRoom = 5,
  JoinRoom = 6,
  JoinRandomRoom = 7,
  LeaveRoom = 8,
  SetProperties = 9,
  SetScore = 10,
  SetNickname = 11,
  LoadScene = 12,
  SetRoomSettings = 13,
  StartCountdown = 14,
  CreateObject = 15,
  RemoveObject = 16,
  StreamState = 17,
  RemoteCall = 18,
  // server to client
  Welcome = 19,
  Refused = 20,
  Kicked = 21,
  RoomList = 22,
  Joined = 23,
  LeftRoom = 24,
  PlayerEntered = 25,
  PlayerLeft = 26,
  PlayerActivity = 27,
  MasterChanged = 28,
  PropertiesChanged = 29,
  ScoreChanged = 30,
  NicknameChanged = 31,
  SceneLoad = 32,
  RoomSettingsChanged = 33,
  CountdownStarted = 34,
  ObjectCreated = 35,
  ObjectRemoved = 36,
  StreamRelay = 37,
  RemoteCallRelay = 38,
};

// Why a request was refused or a peer sent away. Only ever appended to.
enum class Reason : std::uint8_t {
  None = 0,
  Malformed = 1,
  WrongVersion = 2,
  HelloFirst = 3,
  BadNickname = 4,
  BadRoomName = 5,
  RoomNameTaken = 6,
  BadMaxPlayers = 7,
  NoSuchRoom = 8,
  RoomClosed = 9,
  RoomFull = 10,
  NoRandomRoom = 11,
  NotInRoom = 12,
  AlreadyInRoom = 13,
  NotMaster = 14,
  NotOwner = 15,
  NotYourPlayer = 16,
  ObjectLimit = 17,
  StreamTooLarge = 18,
  StreamRate = 19,
  CallRate = 20,
  BadText = 21,
  NoSuchObject = 22,
  RejoinExpired = 23,
  ReplacedByRejoin = 24,
  BadProperty = 25,
  BadSceneName = 26,
  ServerFull = 27,
  BadKeepTime = 28,
  ServerStopping = 29,
  WrongDirection = 30,
};

// A short English text for a reason, for logs and refusals.
std::string_view reasonText(Reason reason);

using RejoinToken = std::array<std::uint8_t, 16>;
using Bytes = std::vector<std::uint8_t>;

struct Pose {
  float x = 0, y = 0, angle = 0;  // metres, metres, degrees
  bool operator==(const Pose&) const = default;
};

struct Property {
  std::string key;
  Value value;
  bool operator==(const Property&) const = default;
};
using Properties = std::vector<Property>;

struct PlayerInfo {
  std::uint32_t actor = 0;
  std::string nickname;
  bool active = true;
  std::int32_t score = 0;
  Properties properties;
  bool operator==(const PlayerInfo&) const = default;
};

struct ObjectInfo {
  std::uint32_t id = 0;
  std::uint32_t owner = 0;
  std::string templateName;
  Pose pose;
  bool operator==(const ObjectInfo&) const = default;
};

struct RoomInfo {
  std::string name;
  std::uint8_t players = 0;
  std::uint8_t maxPlayers = 0;
  bool operator==(const RoomInfo&) const = default;
};

#define MOPO_ROOMS_MESSAGE(Name) \
  static constexpr MessageType kType = MessageType::Name; \
  bool operator==(const Name&) const = default

// ---- client to server --------------------------------------------------------------------------------
struct Hello { std::string appVersion; std::string nickname; MOPO_ROOMS_MESSAGE(Hello); };
struct Rejoin { RejoinToken token{}; MOPO_ROOMS_MESSAGE(Rejoin); };
struct JoinLobby { MOPO_ROOMS_MESSAGE(JoinLobby); };
struct LeaveLobby { MOPO_ROOMS_MESSAGE(LeaveLobby); };
struct CreateRoom {
  std::string name;
  std::uint8_t maxPlayers = 16;
  std::uint32_t playerKeepMs = 10000;
  bool open = true;
  bool visible = true;
  MOPO_ROOMS_MESSAGE(CreateRoom);
};
struct JoinRoom { std::string name; MOPO_ROOMS_MESSAGE(JoinRoom); };
struct JoinRandomRoom { MOPO_ROOMS_MESSAGE(JoinRandomRoom); };
struct LeaveRoom { MOPO_ROOMS_MESSAGE(LeaveRoom); };
// `actor` names whose properties these are; the server refuses any but the sender's own.
struct SetProperties { std::uint32_t actor = 0; Properties properties; MOPO_ROOMS_MESSAGE(SetProperties); };
struct SetScore { std::uint32_t actor = 0; std::int32_t score = 0; MOPO_ROOMS_MESSAGE(SetScore); };
struct SetNickname { std::string nickname; MOPO_ROOMS_MESSAGE(SetNickname); };
struct LoadScene { std::string name; MOPO_ROOMS_MESSAGE(LoadScene); };
struct SetRoomSettings { bool open = true; bool visible = true; MOPO_ROOMS_MESSAGE(SetRoomSettings); };
struct StartCountdown { MOPO_ROOMS_MESSAGE(StartCountdown); };
// `ref` is the creator's own number for the request, echoed in ObjectCreated.
struct CreateObject { std::uint32_t ref = 0; std::string templateName; Pose pose; MOPO_ROOMS_MESSAGE(CreateObject); };
struct RemoveObject { std::uint32_t id = 0; MOPO_ROOMS_MESSAGE(RemoveObject); };
struct StreamState { std::uint32_t id = 0; Bytes record; MOPO_ROOMS_MESSAGE(StreamState); };
// `sender` is whatever the client claims; the server replaces it with the sender it knows.
struct RemoteCall {
  std::uint32_t id = 0;
  std::uint32_t sender = 0;
  std::string method;
  std::vector<Value> arguments;
  MOPO_ROOMS_MESSAGE(RemoteCall);
};

// ---- server to client --------------------------------------------------------------------------------
struct Welcome { std::uint64_t serverTimeMs = 0; MOPO_ROOMS_MESSAGE(Welcome); };
struct Refused { MessageType request = MessageType::Hello; Reason reason = Reason::None; std::string text; MOPO_ROOMS_MESSAGE(Refused); };
struct Kicked { Reason reason = Reason::None; std::string text; MOPO_ROOMS_MESSAGE(Kicked); };
// `total` is how many rooms are listable in all; at most kMaxListedRooms of them are in `rooms`.
struct RoomList { std::uint32_t total = 0; std::vector<RoomInfo> rooms; MOPO_ROOMS_MESSAGE(RoomList); };
struct Joined {
  std::string name;
  std::uint8_t maxPlayers = 0;
  std::uint32_t playerKeepMs = 0;
  bool open = true;
  bool visible = true;
  std::uint32_t actor = 0;
  std::uint32_t master = 0;
  RejoinToken token{};
  bool rejoined = false;
  std::string scene;  // "" until the master loads one
  bool countdownRunning = false;
  std::uint64_t countdownStartMs = 0;
  std::vector<PlayerInfo> players;  // in actor order, the joiner included
  std::vector<ObjectInfo> objects;
  MOPO_ROOMS_MESSAGE(Joined);
};
struct LeftRoom { MOPO_ROOMS_MESSAGE(LeftRoom); };
struct PlayerEntered { PlayerInfo player; MOPO_ROOMS_MESSAGE(PlayerEntered); };
struct PlayerLeft { std::uint32_t actor = 0; MOPO_ROOMS_MESSAGE(PlayerLeft); };
struct PlayerActivity { std::uint32_t actor = 0; bool active = true; MOPO_ROOMS_MESSAGE(PlayerActivity); };
struct MasterChanged { std::uint32_t actor = 0; MOPO_ROOMS_MESSAGE(MasterChanged); };
struct PropertiesChanged { std::uint32_t actor = 0; Properties properties; MOPO_ROOMS_MESSAGE(PropertiesChanged); };
struct ScoreChanged { std::uint32_t actor = 0; std::int32_t score = 0; MOPO_ROOMS_MESSAGE(ScoreChanged); };
struct NicknameChanged { std::uint32_t actor = 0; std::string nickname; MOPO_ROOMS_MESSAGE(NicknameChanged); };
struct SceneLoad { std::string name; MOPO_ROOMS_MESSAGE(SceneLoad); };
struct RoomSettingsChanged { bool open = true; bool visible = true; MOPO_ROOMS_MESSAGE(RoomSettingsChanged); };
struct CountdownStarted { std::uint64_t startMs = 0; MOPO_ROOMS_MESSAGE(CountdownStarted); };
struct ObjectCreated { ObjectInfo object; std::uint32_t ref = 0; MOPO_ROOMS_MESSAGE(ObjectCreated); };
struct ObjectRemoved { std::uint32_t id = 0; MOPO_ROOMS_MESSAGE(ObjectRemoved); };
struct StreamRelay { std::uint32_t id = 0; Bytes record; MOPO_ROOMS_MESSAGE(StreamRelay); };
struct RemoteCallRelay {
  std::uint32_t id = 0;
  std::uint32_t sender = 0;
  std::string method;
  std::vector<Value> arguments;
  MOPO_ROOMS_MESSAGE(RemoteCallRelay);
};

#undef MOPO_ROOMS_MESSAGE

using Message = std::variant<Hello, Rejoin, JoinLobby, LeaveLobby, CreateRoom, JoinRoom, JoinRandomRoom,
                             LeaveRoom, SetProperties, SetScore, SetNickname, LoadScene, SetRoomSettings,
                             StartCountdown, CreateObject, RemoveObject, StreamState, RemoteCall, Welcome,
                             Refused, Kicked, RoomList, Joined, LeftRoom, PlayerEntered, PlayerLeft,
                             PlayerActivity, MasterChanged, PropertiesChanged, ScoreChanged, NicknameChanged,
                             SceneLoad, RoomSettingsChanged, CountdownStarted, ObjectCreated, ObjectRemoved,
                             StreamRelay, RemoteCallRelay>;

// True for the messages a client sends, false for the server's.
bool fromClient(MessageType type);
MessageType typeOf(const Message& m);

// Appends the encoded message to out (which is not cleared).
void encode(const Message& m, std::vector<std::uint8_t>& out);
std::vector<std::uint8_t> encode(const Message& m);

struct DecodeResult {
  bool ok = false;
  Message message;
  std::string error;  // why the packet was refused
};
DecodeResult decode(std::span<const std::uint8_t> packet);

// The fixed head of a StreamRelay, so a relay can be built around a record without a copy:
// head bytes, then the record's bytes.
void encodeStreamRelayHead(std::uint32_t id, std::size_t recordSize, std::vector<std::uint8_t>& out);

}  // namespace mopo::net::rooms
