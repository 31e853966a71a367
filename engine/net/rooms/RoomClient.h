#pragma once
// The game's side of the room service: one ENet connection, pumped on the main thread in the input
// phase of every frame (or by hand with pump()), so every event and stream record reaches the listener
// on the main thread.
//
//   RoomClient rooms(engine, {.port = 7777, .appVersion = "1"});
//   rooms.setListener(&lobby);
//   rooms.connect("Sämi");                 // -> onConnected
//   rooms.createRoom({"x2t-Fast", 16});    // -> onJoinedRoom
//   rooms.loadScene("online");             // master only; onSceneLoad here at once, then on the others
//
// The client keeps a copy of its room (players, properties, scores, objects, scene) up to date before
// it tells the listener, so a handler reads the new state. After a dropped connection it keeps the
// room's rejoin token: rejoin() connects again and comes back as the same actor within the room's keep
// time.
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/net/rooms/Messages.h"

struct _ENetHost;
struct _ENetPeer;

namespace mopo {
class Engine;
}

namespace mopo::net::rooms {

struct RoomClientSettings {
  std::string host = "127.0.0.1";
  std::uint16_t port = 0;
  std::string appVersion = "1";
  // How long a connection attempt, or a connection that has gone silent, lasts.
  std::uint32_t timeoutMs = 5000;
};

struct RoomPlayer {
  std::uint32_t actor = 0;
  std::string nickname;
  bool active = true;
  std::int32_t score = 0;
  Properties properties;

  // The property of that key, or null.
  const Value* property(std::string_view key) const;
};

struct RoomState {
  std::string name;
  std::uint8_t maxPlayers = 0;
  std::uint32_t playerKeepMs = 0;
  bool open = true;
  bool visible = true;
  std::uint32_t master = 0;
  std::vector<RoomPlayer> players;  // actor order
  std::map<std::uint32_t, ObjectInfo> objects;
  std::string scene;
  bool countdownRunning = false;
  std::uint64_t countdownStartMs = 0;  // service time

  const RoomPlayer* player(std::uint32_t actor) const;
};

// What the client reports, always on the thread that pumps it. Every hook does nothing by default.
class RoomListener {
 public:
  virtual ~RoomListener() = default;
  virtual void onConnected() {}
  // The connection ended or could not be made; `reason` is the service's when it sent the client away.
  virtual void onDisconnected(Reason /*reason*/, const std::string& /*text*/) {}
  virtual void onRefused(MessageType /*request*/, Reason /*reason*/, const std::string& /*text*/) {}
  virtual void onRoomList(const RoomList& /*list*/) {}
  virtual void onJoinedRoom(bool /*rejoined*/) {}
  virtual void onLeftRoom() {}
  virtual void onPlayerEntered(const RoomPlayer& /*player*/) {}
  virtual void onPlayerLeft(std::uint32_t /*actor*/) {}
  virtual void onPlayerActivity(std::uint32_t /*actor*/, bool /*active*/) {}
  virtual void onMasterChanged(std::uint32_t /*actor*/) {}
  virtual void onPropertiesChanged(std::uint32_t /*actor*/, const Properties& /*changed*/) {}
  virtual void onScoreChanged(std::uint32_t /*actor*/, std::int32_t /*score*/) {}
  virtual void onNicknameChanged(std::uint32_t /*actor*/, const std::string& /*nickname*/) {}
  virtual void onSceneLoad(const std::string& /*name*/) {}
  virtual void onRoomSettingsChanged(bool /*open*/, bool /*visible*/) {}
  virtual void onCountdownStarted(std::uint64_t /*startMs*/) {}
  // `ref` is what createObject() returned on the creator's device, 0 elsewhere.
  virtual void onObjectCreated(const ObjectInfo& /*object*/, std::uint32_t /*ref*/) {}
  virtual void onObjectRemoved(std::uint32_t /*id*/) {}
  virtual void onStream(std::uint32_t /*id*/, std::uint32_t /*owner*/, std::span<const std::uint8_t> /*record*/) {}
  virtual void onRemoteCall(std::uint32_t /*id*/, std::uint32_t /*sender*/, const std::string& /*method*/,
                            const std::vector<Value>& /*arguments*/) {}
};

class RoomClient {
 public:
  explicit RoomClient(RoomClientSettings settings);
  // Pumped by the engine in the input phase of every frame while the client lives.
  RoomClient(Engine& engine, RoomClientSettings settings);
  ~RoomClient();
  RoomClient(const RoomClient&) = delete;
  RoomClient& operator=(const RoomClient&) = delete;

  void setListener(RoomListener* listener) { listener_ = listener; }
  const RoomClientSettings& settings() const { return settings_; }
  // Receives and handles whatever has arrived, then sends what is queued.
  void pump();
  // Sends what is queued without receiving anything.
  void flush();
  // True while a request still waits for its answer: the connection itself, joining the lobby, a room
  // request (create, join, join random, leave, rejoin), a property or score change, or an object.
  bool busy() const { return connecting() || !awaited_.empty(); }

  // ---- connection ----
  void connect(const std::string& nickname);
  // Leaves for good: the room is forgotten, nothing to rejoin. Inside a room it leaves the room first
  // (onLeftRoom) and disconnects once the service has confirmed (onDisconnected).
  void disconnect();
  bool connected() const { return state_ == State::Ready; }
  bool connecting() const { return state_ == State::Connecting || state_ == State::Greeting; }
  const std::string& nickname() const { return nickname_; }
  // Service time in milliseconds, from the last welcome and the time since.
  std::uint64_t serverTimeMs() const;

  // ---- lobby ----
  void joinLobby();
  void leaveLobby();
  bool inLobby() const { return inLobby_; }
  const RoomList& roomList() const { return roomList_; }

  // ---- rooms ----
  void createRoom(const CreateRoom& request);
  void joinRoom(const std::string& name);
  void joinRandomRoom();
  void leaveRoom();
  const RoomState* room() const { return inRoom_ ? &room_ : nullptr; }
  std::uint32_t actor() const { return actor_; }
  bool isMaster() const { return inRoom_ && room_.master == actor_; }
  // The nickname of a player of the room, or "" when there is none of that number.
  std::string nicknameOf(std::uint32_t actor) const;

  void setProperties(const Properties& properties);
  void setScore(std::int32_t score);
  void setNickname(const std::string& nickname);
  // Master only: every other member is told; this device's listener hears it at once.
  void loadScene(const std::string& name);
  void setRoomSettings(bool open, bool visible);
  void startCountdown();

  // ---- networked objects ----
  // Asks for an object owned by this player; returns the ref its onObjectCreated carries.
  std::uint32_t createObject(const std::string& templateName, const Pose& pose);
  void removeObject(std::uint32_t id);
  bool isMine(std::uint32_t id) const;
  std::uint32_t ownerOf(std::uint32_t id) const;  // 0 when unknown
  // The owner's record for the others (unreliable, newest wins).
  void sendStream(std::uint32_t id, std::span<const std::uint8_t> record);
  // To every member; this device's listener runs it at once, stamped with this player's actor, unless
  // `runHere` is false (a call that has already run here).
  void call(std::uint32_t id, const std::string& method, const std::vector<Value>& arguments,
            bool runHere = true);

  // ---- coming back ----
  // True after a connection dropped while in a room.
  bool canRejoin() const { return hasToken_ && !inRoom_; }
  // Connects again under the same nickname and asks for the old place back.
  void rejoin();
  // The same from a game started anew: the nickname and token the earlier run was given.
  void rejoin(const std::string& nickname, const RejoinToken& token);
  // The token of the room this player is in or may come back to; a credential, never to be logged.
  const RejoinToken* rejoinToken() const { return hasToken_ ? &token_ : nullptr; }
  // Ends the connection without leaving, as a lost network would (the game sent to the background):
  // the service keeps the place for the room's keep time and rejoin() can come back.
  void drop();

 private:
  enum class State { Idle, Connecting, Greeting, Ready };
  struct Handler;

  void openConnection();
  void closeConnection();
  void send(const Message& m);
  // Sends a request that the service answers, and waits for that answer (busy()).
  void request(const Message& m);
  void handle(const Message& m);
  void onLost(Reason reason, const std::string& text);
  void enterRoom(const Joined& j);
  RoomPlayer* player(std::uint32_t actor);
  void await(MessageType request) { awaited_.push_back(request); }
  // Crosses off the oldest request answered by a message of type `answer` (or refused, for Refused).
  void answered(std::initializer_list<MessageType> requests);

  RoomClientSettings settings_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  RoomListener* listener_ = nullptr;
  _ENetHost* host_ = nullptr;
  _ENetPeer* peer_ = nullptr;
  State state_ = State::Idle;
  std::string nickname_;
  std::uint64_t welcomeServerMs_ = 0;
  std::uint64_t welcomeLocalMs_ = 0;
  bool rejoinAfterWelcome_ = false;
  bool disconnectAfterLeave_ = false;
  bool inLobby_ = false;
  RoomList roomList_;
  bool inRoom_ = false;
  RoomState room_;
  std::uint32_t actor_ = 0;
  RejoinToken token_{};
  bool hasToken_ = false;
  std::uint32_t nextRef_ = 0;
  Reason kickedReason_ = Reason::None;
  std::string kickedText_;
  std::vector<std::uint8_t> scratch_;
  std::vector<MessageType> awaited_;  // oldest first
};

}  // namespace mopo::net::rooms
