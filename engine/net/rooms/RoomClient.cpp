/*
 * Runs one ENet connection to a room service and keeps a local copy of the room the player is in.
 * Calls from the game go out through send(), or through request() when an answer is expected,
 * which also notes the request in awaited_. pump() takes ENet's events, decodes each message and
 * passes it to handle(), where Handler brings the copy up to date before the listener hears of it.
 * A connection moves from Connecting to Greeting to Ready; onLost() ends it but keeps the room and
 * its token for rejoin().
 */
#include "engine/net/rooms/RoomClient.h"

#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <mutex>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace mopo::net::rooms {
namespace {

std::uint64_t steadyMs() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

void ensureEnet() {
  static std::once_flag once;
  std::call_once(once, [] { enet_initialize(); });
}

}  // namespace

const Value* RoomPlayer::property(std::string_view key) const {
  for (const auto& p : properties)
    if (p.key == key) return &p.value;
  return nullptr;
}

const RoomPlayer* RoomState::player(std::uint32_t actor) const {
  for (const auto& p : players)
    if (p.actor == actor) return &p;
  return nullptr;
}

RoomClient::RoomClient(RoomClientSettings settings) : settings_(std::move(settings)) { ensureEnet(); }

RoomClient::RoomClient(Engine& engine, RoomClientSettings settings) : RoomClient(std::move(settings)) {
  // The hook holds a weak_ptr beside the raw this, so a frame that runs it after the client is
  // gone finds alive expired and touches nothing.
  engine.addInputHook([this, alive = std::weak_ptr<bool>(alive_)] {
    if (!alive.expired()) pump();
  });
}

RoomClient::~RoomClient() {
  // The hook is disarmed first. The peer is let go before the host, since enet_host_destroy frees
  // the peers along with it. The listener is not told.
  alive_.reset();
  if (peer_) enet_peer_disconnect_now(peer_, 0);
  if (host_) enet_host_destroy(host_);
}

// ---- connection ---------------------------------------------------------------------------------------

void RoomClient::connect(const std::string& nickname) {
  nickname_ = nickname;
  hasToken_ = false;
  rejoinAfterWelcome_ = false;
  openConnection();
}

void RoomClient::rejoin() {
  if (!hasToken_) return;
  rejoinAfterWelcome_ = true;
  openConnection();
}

void RoomClient::rejoin(const std::string& nickname, const RejoinToken& token) {
  nickname_ = nickname;
  token_ = token;
  hasToken_ = true;
  rejoin();
}

void RoomClient::drop() {
  if (!peer_) return;
  // Told at once, so the others see the player away now rather than after the service's timeout.
  enet_peer_disconnect_now(peer_, 0);
  enet_host_flush(host_);
  onLost(Reason::None, "dropped");
}

// Failures here go through onLost(), so the listener can hear onDisconnected before connect() or
// rejoin() has returned.
void RoomClient::openConnection() {
  // The host is created with a single peer slot, so the old peer must be released or
  // enet_host_connect would find none free.
  closeConnection();
  if (settings_.port == 0) {
    log::warning("rooms: no room service is configured");
    return onLost(Reason::None, "no room service is configured");
  }
  if (!host_) host_ = enet_host_create(nullptr, 1, kChannelCount, 0, 0);
  ENetAddress address{};
  if (!host_ || enet_address_set_host(&address, settings_.host.c_str()) != 0) {
    log::warning("rooms: cannot reach " + settings_.host);
    return onLost(Reason::None, "cannot reach " + settings_.host);
  }
  address.port = settings_.port;
  peer_ = enet_host_connect(host_, &address, kChannelCount, 0);
  if (!peer_) return onLost(Reason::None, "no connection could be started");
  // With minimum and maximum equal, the peer is given up about timeoutMs after reliable data stops
  // being acknowledged, 5000 ms by default, however many resends that took; the 0 keeps ENet's own
  // default limit.
  enet_peer_timeout(peer_, 0, settings_.timeoutMs, settings_.timeoutMs);
  state_ = State::Connecting;
  kickedReason_ = Reason::None;
  kickedText_.clear();
}

// Drops the connection without telling the service, as a lost network would.
void RoomClient::closeConnection() {
  if (peer_) enet_peer_reset(peer_);
  peer_ = nullptr;
  state_ = State::Idle;
}

void RoomClient::disconnect() {
  // Inside a room the player leaves first, so the others see it go at once rather than drop out; the
  // connection ends when the service confirms. (A disconnect sent right behind the leave could make
  // ENet discard the leave on the service's side.)
  if (peer_ && inRoom_ && state_ == State::Ready) {
    // The LeftRoom handler sees this flag and calls disconnect() again; inRoom_ is false by then,
    // so the second call skips this branch and finishes below.
    disconnectAfterLeave_ = true;
    send(LeaveRoom{});
    enet_host_flush(host_);
    return;
  }
  disconnectAfterLeave_ = false;
  awaited_.clear();
  if (peer_) {
    enet_peer_disconnect_now(peer_, 0);
    peer_ = nullptr;
  }
  const bool wasConnected = state_ != State::Idle;
  state_ = State::Idle;
  inLobby_ = false;
  inRoom_ = false;
  hasToken_ = false;
  room_ = {};
  actor_ = 0;
  if (wasConnected && listener_) listener_->onDisconnected(Reason::None, "disconnected");
}

// Adds the local time since the welcome to the service's clock at the welcome: 50000 received at
// local 1200 and read at local 1450 gives 50250. Before a first welcome the result is plain local
// steady time.
std::uint64_t RoomClient::serverTimeMs() const { return welcomeServerMs_ + (steadyMs() - welcomeLocalMs_); }

// All state is settled before the listener is called, so its handler may call rejoin() straight
// away. awaited_ is emptied because those answers can no longer arrive and busy() would otherwise
// stay true.
void RoomClient::onLost(Reason reason, const std::string& text) {
  peer_ = nullptr;
  awaited_.clear();
  state_ = State::Idle;
  inLobby_ = false;
  // The room is kept as it was, with its token, so that rejoin() can bring the player back.
  inRoom_ = false;
  rejoinAfterWelcome_ = false;
  if (listener_) listener_->onDisconnected(reason, text);
}

void RoomClient::pump() {
  if (!host_) return;
  ENetEvent event;
  while (host_ && enet_host_service(host_, &event, 0) > 0) {
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT:
        state_ = State::Greeting;
        send(Hello{settings_.appVersion, nickname_});
        break;
      case ENET_EVENT_TYPE_RECEIVE: {
        const std::span<const std::uint8_t> bytes(event.packet->data, event.packet->dataLength);
        DecodeResult decoded = decode(bytes);
        if (decoded.ok) handle(decoded.message);
        else log::warning("rooms: a message from the service could not be read: " + decoded.error);
        // ENet hands the packet over with the event, and bytes points into it, so it is freed only
        // after the message has been handled.
        enet_packet_destroy(event.packet);
        break;
      }
      case ENET_EVENT_TYPE_DISCONNECT:
        // drop() and disconnect() leave peer_ null and report the end themselves, so an event for
        // a peer already let go is passed over.
        if (event.peer == peer_) {
          const Reason reason = kickedReason_ != Reason::None ? kickedReason_ : static_cast<Reason>(event.data);
          // The conditional makes a new string, so the text survives a listener that reconnects
          // and thereby clears kickedText_.
          onLost(reason, kickedText_.empty() ? std::string(reasonText(reason)) : kickedText_);
        }
        break;
      case ENET_EVENT_TYPE_NONE:
        break;
    }
  }
  if (host_) enet_host_flush(host_);
}

void RoomClient::send(const Message& m) {
  if (!peer_) return;
  scratch_.clear();
  encode(m, scratch_);
  // Stream records go unreliably on their own channel: a lost one is not resent, and a reliable
  // message waiting for its resend does not hold them back. Everything else is reliable and
  // arrives in order.
  const bool stream = typeOf(m) == MessageType::StreamState;
  ENetPacket* p = enet_packet_create(scratch_.data(), scratch_.size(), stream ? 0 : ENET_PACKET_FLAG_RELIABLE);
  // A queued packet belongs to ENet; when queueing fails it is still ours to free.
  if (enet_peer_send(peer_, stream ? kStreamChannel : kReliableChannel, p) != 0) enet_packet_destroy(p);
}

// ---- requests -----------------------------------------------------------------------------------------

void RoomClient::request(const Message& m) {
  // Without a peer nothing is awaited either, as no answer could come to end the wait.
  if (!peer_) return;
  send(m);
  await(typeOf(m));
}

// At most one entry goes, the oldest of any listed type: with SetScore, CreateObject, SetScore
// waiting, answered({SetScore}) leaves CreateObject, SetScore. No match changes nothing, as when
// disconnect() sent LeaveRoom without awaiting it.
void RoomClient::answered(std::initializer_list<MessageType> requests) {
  auto it = std::find_if(awaited_.begin(), awaited_.end(), [&](MessageType t) {
    return std::find(requests.begin(), requests.end(), t) != requests.end();
  });
  if (it != awaited_.end()) awaited_.erase(it);
}

void RoomClient::flush() {
  if (host_) enet_host_flush(host_);
}

void RoomClient::joinLobby() { request(JoinLobby{}); }
void RoomClient::leaveLobby() {
  send(LeaveLobby{});
  inLobby_ = false;
}
void RoomClient::createRoom(const CreateRoom& m) { request(m); }
void RoomClient::joinRoom(const std::string& name) { request(JoinRoom{name}); }
void RoomClient::joinRandomRoom() { request(JoinRandomRoom{}); }
void RoomClient::leaveRoom() { request(LeaveRoom{}); }
// room_ is not touched here or in setScore(); it changes when the service reports
// PropertiesChanged or ScoreChanged, which also ends the wait.
void RoomClient::setProperties(const Properties& properties) { request(SetProperties{actor_, properties}); }
void RoomClient::setScore(std::int32_t score) { request(SetScore{actor_, score}); }
void RoomClient::setNickname(const std::string& nickname) {
  nickname_ = nickname;
  send(SetNickname{nickname});
}
void RoomClient::setRoomSettings(bool open, bool visible) { send(SetRoomSettings{open, visible}); }
void RoomClient::startCountdown() { send(StartCountdown{}); }
void RoomClient::removeObject(std::uint32_t id) { send(RemoveObject{id}); }

void RoomClient::loadScene(const std::string& name) {
  if (!isMaster()) return;
  send(LoadScene{name});
  room_.scene = name;
  if (listener_) listener_->onSceneLoad(name);
}

std::uint32_t RoomClient::createObject(const std::string& templateName, const Pose& pose) {
  // Counting starts at 1 because onObjectCreated uses ref 0 for objects created elsewhere.
  const std::uint32_t ref = ++nextRef_;
  request(CreateObject{ref, templateName, pose});
  return ref;
}

// The inRoom_ test matters: after leaving, actor_ is 0 and ownerOf() gives 0 for an unknown id, so
// the two would match.
bool RoomClient::isMine(std::uint32_t id) const { return inRoom_ && ownerOf(id) == actor_; }

std::uint32_t RoomClient::ownerOf(std::uint32_t id) const {
  auto it = room_.objects.find(id);
  return it == room_.objects.end() ? 0 : it->second.owner;
}

std::string RoomClient::nicknameOf(std::uint32_t actor) const {
  const RoomPlayer* p = room_.player(actor);
  return p ? p->nickname : std::string();
}

void RoomClient::sendStream(std::uint32_t id, std::span<const std::uint8_t> record) {
  send(StreamState{id, Bytes(record.begin(), record.end())});
}

void RoomClient::call(std::uint32_t id, const std::string& method, const std::vector<Value>& arguments,
                      bool runHere) {
  send(RemoteCall{id, actor_, method, arguments});
  if (runHere && listener_) listener_->onRemoteCall(id, actor_, method, arguments);
}

// ---- what the service says ----------------------------------------------------------------------------

RoomPlayer* RoomClient::player(std::uint32_t actor) {
  for (auto& p : room_.players)
    if (p.actor == actor) return &p;
  return nullptr;
}

void RoomClient::enterRoom(const Joined& j) {
  room_ = {};
  room_.name = j.name;
  room_.maxPlayers = j.maxPlayers;
  room_.playerKeepMs = j.playerKeepMs;
  room_.open = j.open;
  room_.visible = j.visible;
  room_.master = j.master;
  room_.scene = j.scene;
  room_.countdownRunning = j.countdownRunning;
  room_.countdownStartMs = j.countdownStartMs;
  for (const auto& p : j.players) room_.players.push_back({p.actor, p.nickname, p.active, p.score, p.properties});
  for (const auto& o : j.objects) room_.objects[o.id] = o;
  actor_ = j.actor;
  // Back in, the player is known by the nickname the room kept (a game started anew only has its own).
  if (const RoomPlayer* me = room_.player(actor_); me && j.rejoined) nickname_ = me->nickname;
  token_ = j.token;
  hasToken_ = true;
  inRoom_ = true;
  inLobby_ = false;
}

namespace {

// Applies a change list key by key: an empty value removes the key, another value replaces it or
// is appended. With a=1, b=2 and the changes a=empty, c=3 the result is b=2, c=3. Removing a key
// that is not there does nothing.
void mergeProperties(Properties& into, const Properties& changed) {
  for (const auto& c : changed) {
    auto it = std::find_if(into.begin(), into.end(), [&](const Property& p) { return p.key == c.key; });
    if (std::holds_alternative<std::monostate>(c.value)) {
      if (it != into.end()) into.erase(it);
    } else if (it != into.end()) {
      it->value = c.value;
    } else {
      into.push_back(c);
    }
  }
}

}  // namespace

// One handler per message the service sends; each brings the room up to date, then tells the listener.
struct RoomClient::Handler {
  RoomClient& c;
  RoomListener& l;

  void operator()(const Welcome& m) {
    c.state_ = State::Ready;
    c.welcomeServerMs_ = m.serverTimeMs;
    c.welcomeLocalMs_ = steadyMs();
    if (c.rejoinAfterWelcome_) {
      c.rejoinAfterWelcome_ = false;
      // Sent ahead of anything the listener requests from onConnected, and awaited at once, so
      // busy() has no gap between connecting and rejoining.
      c.request(Rejoin{c.token_});
    }
    l.onConnected();
  }
  void operator()(const Refused& m) {
    if (m.request == MessageType::Rejoin) c.hasToken_ = false;
    c.answered({m.request});
    l.onRefused(m.request, m.reason, m.text);
  }
  // The disconnect that follows reports the reason.
  void operator()(const Kicked& m) {
    c.kickedReason_ = m.reason;
    c.kickedText_ = m.text;
    log::warning("rooms: sent away by the service: " + m.text);
  }
  void operator()(const RoomList& m) {
    c.inLobby_ = true;
    c.roomList_ = m;
    c.answered({MessageType::JoinLobby});
    l.onRoomList(m);
  }
  void operator()(const Joined& m) {
    c.enterRoom(m);
    c.answered({MessageType::CreateRoom, MessageType::JoinRoom, MessageType::JoinRandomRoom, MessageType::Rejoin});
    l.onJoinedRoom(m.rejoined);
    // A player who joins a room whose master has loaded a scene loads it at once.
    if (!c.room_.scene.empty() && !m.rejoined) l.onSceneLoad(c.room_.scene);
  }
  void operator()(const LeftRoom&) {
    c.inRoom_ = false;
    c.hasToken_ = false;
    c.room_ = {};
    c.actor_ = 0;
    c.answered({MessageType::LeaveRoom});
    l.onLeftRoom();
    // Comes last so that the listener hears onLeftRoom before onDisconnected.
    if (c.disconnectAfterLeave_) c.disconnect();
  }
  void operator()(const PlayerEntered& m) {
    const auto& p = m.player;
    c.room_.players.push_back({p.actor, p.nickname, p.active, p.score, p.properties});
    // The listener gets a reference into room_.players, which may go stale as soon as a player is
    // added or removed.
    l.onPlayerEntered(c.room_.players.back());
  }
  void operator()(const PlayerLeft& m) {
    std::erase_if(c.room_.players, [&](const RoomPlayer& p) { return p.actor == m.actor; });
    l.onPlayerLeft(m.actor);
  }
  void operator()(const PlayerActivity& m) {
    if (RoomPlayer* p = c.player(m.actor)) p->active = m.active;
    l.onPlayerActivity(m.actor, m.active);
  }
  void operator()(const MasterChanged& m) {
    c.room_.master = m.actor;
    l.onMasterChanged(m.actor);
  }
  void operator()(const PropertiesChanged& m) {
    if (RoomPlayer* p = c.player(m.actor)) mergeProperties(p->properties, m.properties);
    if (m.actor == c.actor_) c.answered({MessageType::SetProperties});
    l.onPropertiesChanged(m.actor, m.properties);
  }
  void operator()(const ScoreChanged& m) {
    if (RoomPlayer* p = c.player(m.actor)) p->score = m.score;
    if (m.actor == c.actor_) c.answered({MessageType::SetScore});
    l.onScoreChanged(m.actor, m.score);
  }
  void operator()(const NicknameChanged& m) {
    if (RoomPlayer* p = c.player(m.actor)) p->nickname = m.nickname;
    l.onNicknameChanged(m.actor, m.nickname);
  }
  void operator()(const SceneLoad& m) {
    c.room_.scene = m.name;
    l.onSceneLoad(m.name);
  }
  void operator()(const RoomSettingsChanged& m) {
    c.room_.open = m.open;
    c.room_.visible = m.visible;
    l.onRoomSettingsChanged(m.open, m.visible);
  }
  void operator()(const CountdownStarted& m) {
    c.room_.countdownRunning = true;
    c.room_.countdownStartMs = m.startMs;
    l.onCountdownStarted(m.startMs);
  }
  void operator()(const ObjectCreated& m) {
    c.room_.objects[m.object.id] = m.object;
    if (m.object.owner == c.actor_) c.answered({MessageType::CreateObject});
    // Each client counts its refs for itself, so another player's ref could equal one of ours;
    // passing 0 keeps it from being matched to a local request.
    l.onObjectCreated(m.object, m.object.owner == c.actor_ ? m.ref : 0);
  }
  void operator()(const ObjectRemoved& m) {
    c.room_.objects.erase(m.id);
    l.onObjectRemoved(m.id);
  }
  void operator()(const StreamRelay& m) { l.onStream(m.id, c.ownerOf(m.id), m.record); }
  void operator()(const RemoteCallRelay& m) { l.onRemoteCall(m.id, m.sender, m.method, m.arguments); }
  // Requests are the client's own to send; a service that sends one is ignored.
  template <class Request>
  void operator()(const Request&) {}
};

void RoomClient::handle(const Message& message) {
  // Stands in when no listener is set: its hooks do nothing, so the handlers need no null checks
  // and the room copy is still kept up to date.
  RoomListener none;
  std::visit(Handler{*this, listener_ ? *listener_ : none}, message);
}

}  // namespace mopo::net::rooms
