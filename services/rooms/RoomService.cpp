/*
 * Serves multiplayer rooms over ENet, one loop handling all peers. Each round of serve() expires
 * absent players, sends due lobby lists, then turns events into calls to receive(), which checks a
 * message and passes it to the request() overload for its type. Handlers change the room and
 * broadcast the result. A Peer is a connection and a Player a place in a room; a dropped
 * connection can leave its place waiting, to be reclaimed with a token. Room state belongs to the
 * serving thread and has no locks; other threads reach the stop flag, port and error text.
 */
#include "services/rooms/RoomService.h"

#include <enet/enet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/net/rooms/Messages.h"
#include "engine/net/rooms/Text.h"

namespace mopo::rooms {

using namespace mopo::net::rooms;

namespace {

constexpr std::uint32_t kServiceWaitMs = 5;  // longest wait for a packet before timers are looked at
constexpr std::size_t kMaxPacketBytes = 64 * 1024;
constexpr int kShutDownWaitMs = 500;  // longest wait for peers to take their disconnect
constexpr std::uint8_t kMinPlayers = 2;

// Allows `perSecond` events a second with bursts of up to one second's worth.
struct RateBudget {
  // Negative means not used yet; the first take() then starts with a full budget.
  double tokens = -1;
  std::uint64_t lastMs = 0;

  // Refills by elapsed time, capped at one second's worth. At 20 a second an empty budget regains
  // one token after 50 ms. A rate below 1 allows nothing, because the cap keeps the budget under a
  // whole token.
  bool take(std::uint64_t nowMs, double perSecond) {
    if (tokens < 0) tokens = perSecond;
    tokens = std::min(perSecond, tokens + static_cast<double>(nowMs - lastMs) * perSecond / 1000.0);
    lastMs = nowMs;
    if (tokens < 1) return false;
    tokens -= 1;
    return true;
  }
};

struct Peer;
struct Room;

// A place in a room, which can outlive its connection. While the player is away, peer is null and
// active is false, but score, properties and objects stay.
struct Player {
  std::uint32_t actor = 0;
  std::string nickname;
  bool active = true;
  std::int32_t score = 0;
  Properties properties;
  // Finds this place again from a new connection. It stays the same for as long as the place
  // exists.
  RejoinToken token{};
  // Meaningful only while active is false.
  std::uint64_t inactiveSinceMs = 0;
  Peer* peer = nullptr;  // null while the player is away
  RateBudget calls;
};

struct Object {
  ObjectInfo info;
  // Counted for each object, whereas remote calls are counted for each player.
  RateBudget sends;
};

struct Room {
  std::uint64_t id = 0;  // creation order
  std::string appVersion;
  std::string name;
  std::uint8_t maxPlayers = 0;
  std::uint32_t keepMs = 0;
  bool open = true;
  bool visible = true;
  // Numbers are not reused within a room, so a leftover expiry entry cannot hit a newcomer.
  std::uint32_t nextActor = 1;
  std::uint32_t nextObjectId = 1;
  // An actor number, or 0 while nobody is active; real actors start at 1.
  std::uint32_t master = 0;
  std::vector<Player> players;  // actor order
  std::map<std::uint32_t, Object> objects;
  std::string scene;
  bool countdownRunning = false;
  std::uint64_t countdownStartMs = 0;

  // The pointer leads into the players vector, so it is good only until someone enters or is
  // removed.
  Player* player(std::uint32_t actor) {
    for (auto& p : players)
      if (p.actor == actor) return &p;
    return nullptr;
  }
  // Governs the lobby list and random joins. A hidden room that is open can still be joined by
  // name.
  bool listable() const { return open && visible; }
  // Players who are away count too, so their places are not given to others.
  bool hasPlace() const { return players.size() < maxPlayers; }
};

// One connection. room and actor are set together on entering or rejoining, and a peer in a room
// is not in a lobby.
struct Peer {
  ENetPeer* enet = nullptr;
  bool greeted = false;
  bool closing = false;  // sent away; whatever else it sends is ignored
  std::string appVersion;
  std::string nickname;
  bool inLobby = false;
  Room* room = nullptr;
  std::uint32_t actor = 0;
  std::uint64_t lastQuietRefusalMs = 0;
  // Tells a first refusal from one at time 0, so the first is sent even when the clock has only
  // just started.
  bool quietRefused = false;
};

struct Lobby {
  std::unordered_set<Peer*> members;
  // Set when a listed room may have changed; the new list goes out at the next due update.
  bool dirty = false;
  std::uint64_t lastSentMs = 0;
};

std::string tokenKey(const RejoinToken& t) { return std::string(t.begin(), t.end()); }

// Unlike a chat value, a name must not be empty.
bool nameFits(std::string_view text, std::size_t maxChars) { return !text.empty() && textFits(text, maxChars); }

void ensureEnet() {
  // ENet is initialized once for the process, however many services are started and from whichever
  // thread.
  static std::once_flag once;
  std::call_once(once, [] { enet_initialize(); });
}

}  // namespace

struct RoomService::Impl {
  RoomServiceSettings settings;
  ENetHost* host = nullptr;
  std::atomic<bool> stopping{false};
  std::atomic<std::uint16_t> boundPort{0};
  std::thread thread;
  mutable std::mutex errorMutex;
  std::string error;

  // The Peer objects are held by pointer so that their addresses stay put: ENet's data field,
  // Player::peer and the lobby members all point at them.
  std::unordered_map<ENetPeer*, std::unique_ptr<Peer>> peers;
  std::map<std::uint64_t, std::unique_ptr<Room>> rooms;     // creation order
  std::unordered_map<std::string, Room*> roomsByName;       // app version + '\n' + name
  // An entry is erased with its player, and a room closes only after its last player is gone, so
  // the room pointers here stay valid.
  std::unordered_map<std::string, std::pair<Room*, std::uint32_t>> tokens;
  // Holds the room id instead of a pointer because entries are not withdrawn when a player returns
  // or a room closes; expirePlayers tests each one when it falls due.
  std::multimap<std::uint64_t, std::pair<std::uint64_t, std::uint32_t>> expiries;  // when, room id, actor
  std::unordered_map<std::string, Lobby> lobbies;          // by app version
  std::uint64_t nextRoomId = 1;
  std::random_device randomSource;
  // Shared by packet() and relayStream(), which works because one thread does all the sending.
  std::vector<std::uint8_t> scratch;

  explicit Impl(RoomServiceSettings s) : settings(std::move(s)) {
    if (!settings.clockMs) {
      // The default clock counts milliseconds from the making of this service and does not jump
      // when the system time is changed.
      const auto origin = std::chrono::steady_clock::now();
      settings.clockMs = [origin] {
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now() - origin)
                                              .count());
      };
    }
    if (!settings.log) settings.log = [](std::string_view line) { std::cerr << "rooms: " << line << '\n'; };
  }

  std::uint64_t now() const { return settings.clockMs(); }
  void log(const std::string& line) const { settings.log(line); }

  // ---- binding and the loop ----------------------------------------------------------------------

  bool bind() {
    ensureEnet();
    ENetAddress address{};
    // Tries the setting as a numeric address first and looks it up as a host name only when that
    // fails.
    if (enet_address_set_host_ip(&address, settings.bindAddress.c_str()) != 0 &&
        enet_address_set_host(&address, settings.bindAddress.c_str()) != 0) {
      setError("cannot resolve bind address " + settings.bindAddress);
      return false;
    }
    address.port = settings.port;
    // The two zeros leave incoming and outgoing bandwidth unlimited.
    host = enet_host_create(&address, settings.maxPeers, kChannelCount, 0, 0);
    if (!host) {
      setError("cannot bind " + settings.bindAddress + ":" + std::to_string(settings.port));
      return false;
    }
    host->maximumPacketSize = kMaxPacketBytes;
    ENetAddress bound{};
    // Reads the port back from the socket, because with a setting of 0 the system picks one.
    // port() reports this value.
    enet_socket_get_address(host->socket, &bound);
    boundPort = bound.port;
    log("listening on " + settings.bindAddress + ":" + std::to_string(bound.port));
    return true;
  }

  void setError(std::string text) {
    std::lock_guard lock(errorMutex);
    error = std::move(text);
  }

  void serve() {
    while (!stopping) {
      // Timers run before the wait, so even on a quiet network they are looked at every few
      // milliseconds.
      expirePlayers();
      sendLobbyUpdates();
      ENetEvent event;
      if (enet_host_service(host, &event, kServiceWaitMs) <= 0) continue;
      // Works through everything that has already arrived without waiting again. The stop flag is
      // tested between events so that heavy traffic cannot hold up a stop.
      do handle(event);
      while (!stopping && enet_host_check_events(host, &event) > 0);
      // Sends the replies now instead of at the next service call.
      enet_host_flush(host);
    }
    shutDown();
  }

  // Tells every peer why, then lets the disconnects complete for a moment, so the games hear of it
  // at once rather than after their own time-out.
  void shutDown() {
    for (auto& [enetPeer, peer] : peers) {
      send(*peer, Kicked{Reason::ServerStopping, std::string(reasonText(Reason::ServerStopping))});
      // The later form of disconnect lets queued packets go out first, so the Kicked message is
      // not lost.
      enet_peer_disconnect_later(enetPeer, static_cast<std::uint32_t>(Reason::ServerStopping));
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kShutDownWaitMs);
    while (!peers.empty() && std::chrono::steady_clock::now() < deadline) {
      ENetEvent event;
      if (enet_host_service(host, &event, kServiceWaitMs) <= 0) continue;
      // Messages arriving now are not handled, but the packet is still ours to free.
      if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
      if (event.type == ENET_EVENT_TYPE_DISCONNECT) peers.erase(event.peer);
    }
    // Peers that did not confirm in time are given up here, before the host they use is destroyed.
    peers.clear();
    enet_host_destroy(host);
    host = nullptr;
  }

  void handle(const ENetEvent& event) {
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT: {
        auto peer = std::make_unique<Peer>();
        peer->enet = event.peer;
        // The 0 keeps ENet's default retry limit. Equal lower and upper times make an unanswered
        // peer drop after about peerTimeoutMs.
        enet_peer_timeout(event.peer, 0, settings.peerTimeoutMs, settings.peerTimeoutMs);
        // A quarter of the time-out, kept between 20 and 500 ms: 1000 gives 250, 10000 gives 500
        // and 40 gives 20. Several pings thus normally fit into one time-out.
        enet_peer_ping_interval(event.peer, std::clamp<std::uint32_t>(settings.peerTimeoutMs / 4, 20, 500));
        // Moving the unique_ptr into the map below does not move the Peer, so this pointer stays
        // right.
        event.peer->data = peer.get();
        peers[event.peer] = std::move(peer);
        break;
      }
      case ENET_EVENT_TYPE_RECEIVE:
        if (auto* peer = static_cast<Peer*>(event.peer->data); peer && !peer->closing)
          receive(*peer, std::span(event.packet->data, event.packet->dataLength));
        // ENet hands a received packet over to the program, so it is freed even when a closing
        // peer's message was ignored. The handlers must not keep views into it.
        enet_packet_destroy(event.packet);
        break;
      case ENET_EVENT_TYPE_DISCONNECT:
        if (auto* peer = static_cast<Peer*>(event.peer->data)) {
          // Runs while the Peer still exists, because the lobby and the player hold pointers to it
          // that have to be cleared first.
          dropped(*peer);
          event.peer->data = nullptr;
          peers.erase(event.peer);
        }
        break;
      case ENET_EVENT_TYPE_NONE:
        break;
    }
  }

  // ---- sending ------------------------------------------------------------------------------------

  ENetPacket* packet(const Message& m, std::uint32_t flags = ENET_PACKET_FLAG_RELIABLE) {
    // The buffer keeps its capacity between messages. ENet copies the bytes when the packet is
    // created, so it is free for the next one straight away.
    scratch.clear();
    encode(m, scratch);
    return enet_packet_create(scratch.data(), scratch.size(), flags);
  }

  static void sendPacket(ENetPeer* to, ENetPacket* p, std::uint8_t channel = kReliableChannel) {
    enet_peer_send(to, channel, p);
  }

  // Packets that no peer took are freed here; ENet frees the others once sent.
  static void release(ENetPacket* p) {
    // Each successful send raises the reference count. Call this after the last send, since a
    // packet with no takers is destroyed here.
    if (p->referenceCount == 0) enet_packet_destroy(p);
  }

  void send(Peer& to, const Message& m) {
    ENetPacket* p = packet(m);
    sendPacket(to.enet, p);
    release(p);
  }

  // To every active member of the room but `except` (0: to all).
  void broadcast(Room& room, const Message& m, std::uint32_t except = 0) {
    // The message is encoded once and the same packet is queued for all receivers.
    ENetPacket* p = packet(m);
    for (auto& player : room.players)
      if (player.active && player.peer && player.actor != except) sendPacket(player.peer->enet, p);
    release(p);
  }

  void refuse(Peer& peer, MessageType request, Reason reason) {
    send(peer, Refused{request, reason, std::string(reasonText(reason))});
  }

  // Refusals of unreliable stream traffic go out at most once a second, so a flood is not answered
  // by a flood.
  void refuseQuietly(Peer& peer, MessageType request, Reason reason) {
    const std::uint64_t t = now();
    // After a refusal at 200 ms, one at 900 ms is silent and one at 1200 ms is sent. The limit
    // covers all reasons together.
    if (peer.quietRefused && t - peer.lastQuietRefusalMs < 1000) return;
    peer.quietRefused = true;
    peer.lastQuietRefusalMs = t;
    refuse(peer, request, reason);
  }

  // Gives up the player's place for good, whatever the room's keep time. The room and lobby are
  // left before closing is set, so the disconnect event that follows finds nothing more to do. The
  // peer stays in the map until that event.
  void kick(Peer& peer, Reason reason, const std::string& detail) {
    log("sending a peer away: " + std::string(reasonText(reason)) + (detail.empty() ? "" : ": " + detail));
    send(peer, Kicked{reason, detail.empty() ? std::string(reasonText(reason)) : detail});
    leaveRoom(peer, false);
    leaveLobby(peer);
    peer.closing = true;
    enet_peer_disconnect_later(peer.enet, static_cast<std::uint32_t>(reason));
  }

  // ---- receiving ----------------------------------------------------------------------------------

  void receive(Peer& peer, std::span<const std::uint8_t> bytes) {
    // The state stream is most of the traffic: read it in place, without building a message.
    if (bytes.size() >= 2 && bytes[0] == kWireVersion &&
        bytes[1] == static_cast<std::uint8_t>(MessageType::StreamState)) {
      // After the version and type bytes come the object id, the record length and the record,
      // with nothing behind it: a 10-byte record makes an 18-byte message. The record is a view
      // into the packet, valid during this call.
      ByteReader r(bytes.subspan(2));
      const std::uint32_t id = r.u32();
      const auto record = r.take(r.u16());
      if (!r.ok() || !r.atEnd()) return kick(peer, Reason::Malformed, "stream message is cut short or too long");
      if (!peer.greeted) return kick(peer, Reason::HelloFirst, "");
      return streamState(peer, id, record);
    }
    DecodeResult decoded = decode(bytes);
    if (!decoded.ok) return kick(peer, Reason::Malformed, decoded.error);
    const MessageType type = typeOf(decoded.message);
    if (!fromClient(type)) return kick(peer, Reason::WrongDirection, "");
    if (type == MessageType::Hello) {
      // Names and version are settled by the first hello, so a second one ends the connection.
      if (peer.greeted) return kick(peer, Reason::HelloFirst, "a second hello");
      return hello(peer, std::get<Hello>(decoded.message));
    }
    if (!peer.greeted) return kick(peer, Reason::HelloFirst, "");
    // Overload resolution prefers an exact plain function to the template, so a client message
    // without its own overload is silently ignored.
    std::visit([&](auto& m) { request(peer, m); }, decoded.message);
  }

  void hello(Peer& peer, const Hello& m) {
    // A refused hello leaves greeted false without closing the connection, so the client may send
    // a corrected one.
    if (!nameFits(m.nickname, settings.maxNicknameChars)) return refuse(peer, MessageType::Hello, Reason::BadNickname);
    if (!nameFits(m.appVersion, settings.maxNameChars)) return refuse(peer, MessageType::Hello, Reason::BadText);
    peer.greeted = true;
    peer.nickname = m.nickname;
    peer.appVersion = m.appVersion;
    // Carries the same clock that countdown start times are given in.
    send(peer, Welcome{now()});
  }

  // Messages that only the server sends never reach here (fromClient above); Hello is handled apart.
  template <class M>
  void request(Peer&, const M&) {}

  void request(Peer& peer, const Rejoin& m) { rejoin(peer, m.token); }
  void request(Peer& peer, const JoinLobby&) { joinLobby(peer); }
  void request(Peer& peer, const LeaveLobby&) { leaveLobby(peer); }
  void request(Peer& peer, const CreateRoom& m) { createRoom(peer, m); }
  void request(Peer& peer, const JoinRoom& m) { joinRoom(peer, m.name); }
  void request(Peer& peer, const JoinRandomRoom&) { joinRandomRoom(peer); }
  void request(Peer& peer, const LeaveRoom&) {
    if (!peer.room) return refuse(peer, MessageType::LeaveRoom, Reason::NotInRoom);
    leaveRoom(peer, true);
  }
  void request(Peer& peer, const SetProperties& m) { setProperties(peer, m); }
  void request(Peer& peer, const SetScore& m) { setScore(peer, m); }
  void request(Peer& peer, const SetNickname& m) { setNickname(peer, m.nickname); }
  void request(Peer& peer, const LoadScene& m) { loadScene(peer, m.name); }
  void request(Peer& peer, const SetRoomSettings& m) { setRoomSettings(peer, m); }
  void request(Peer& peer, const StartCountdown&) { startCountdown(peer); }
  void request(Peer& peer, const CreateObject& m) { createObject(peer, m); }
  void request(Peer& peer, const RemoveObject& m) { removeObject(peer, m.id); }
  void request(Peer& peer, const StreamState& m) { streamState(peer, m.id, m.record); }
  void request(Peer& peer, const RemoteCall& m) { remoteCall(peer, m); }

  // ---- lobby --------------------------------------------------------------------------------------

  void joinLobby(Peer& peer) {
    if (peer.room) return refuse(peer, MessageType::JoinLobby, Reason::AlreadyInRoom);
    Lobby& lobby = lobbies[peer.appVersion];
    // Joining again adds nothing to the set and just sends the current list once more.
    lobby.members.insert(&peer);
    peer.inLobby = true;
    send(peer, listing(peer.appVersion));
  }

  // Does nothing for a peer outside the lobby, so other paths call it without asking. The last
  // member to go takes the lobby entry along, including its dirty mark.
  void leaveLobby(Peer& peer) {
    if (!peer.inLobby) return;
    peer.inLobby = false;
    auto it = lobbies.find(peer.appVersion);
    if (it == lobbies.end()) return;
    it->second.members.erase(&peer);
    if (it->second.members.empty()) lobbies.erase(it);
  }

  void listingChanged(const Room& room) {
    // Without a lobby for this version nobody needs telling: joinLobby sends a newly built list to
    // whoever comes next.
    auto it = lobbies.find(room.appVersion);
    if (it != lobbies.end()) it->second.dirty = true;
  }

  RoomList listing(const std::string& appVersion) const {
    RoomList list;
    // The cap limits the entries, not the total: with a cap of 50 and 80 matching rooms the list
    // holds the 50 oldest and total says 80.
    const std::size_t cap = std::min(settings.maxRoomsListed, kMaxListedRooms);
    for (const auto& [id, room] : rooms) {
      if (room->appVersion != appVersion || !room->listable()) continue;
      ++list.total;
      if (list.rooms.size() < cap)
        list.rooms.push_back({room->name, static_cast<std::uint8_t>(room->players.size()), room->maxPlayers});
    }
    return list;
  }

  void sendLobbyUpdates() {
    const std::uint64_t t = now();
    for (auto& [appVersion, lobby] : lobbies) {
      // A change that comes too early stays marked and goes out later, so several changes within
      // lobbyUpdateMs cost one list.
      if (!lobby.dirty || t - lobby.lastSentMs < settings.lobbyUpdateMs) continue;
      lobby.dirty = false;
      lobby.lastSentMs = t;
      ENetPacket* p = packet(listing(appVersion));
      for (Peer* member : lobby.members) sendPacket(member->enet, p);
      release(p);
    }
  }

  // ---- joining and leaving ------------------------------------------------------------------------

  Room* findRoom(const std::string& appVersion, const std::string& name) {
    // createRoom and closeRoom build the same key; all three have to change together. Rooms of
    // different app versions may share a name.
    auto it = roomsByName.find(appVersion + '\n' + name);
    return it == roomsByName.end() ? nullptr : it->second;
  }

  void createRoom(Peer& peer, const CreateRoom& m) {
    constexpr auto type = MessageType::CreateRoom;
    // All checks come before the room is made, so a refusal leaves no trace. A name is taken even
    // when its room is closed or hidden.
    if (peer.room) return refuse(peer, type, Reason::AlreadyInRoom);
    if (!nameFits(m.name, settings.maxRoomNameChars)) return refuse(peer, type, Reason::BadRoomName);
    if (m.maxPlayers < kMinPlayers || m.maxPlayers > kMaxPlayersPerRoom) return refuse(peer, type, Reason::BadMaxPlayers);
    if (m.playerKeepMs > settings.maxPlayerKeepMs) return refuse(peer, type, Reason::BadKeepTime);
    if (findRoom(peer.appVersion, m.name)) return refuse(peer, type, Reason::RoomNameTaken);
    auto room = std::make_unique<Room>();
    room->id = nextRoomId++;
    room->appVersion = peer.appVersion;
    room->name = m.name;
    room->maxPlayers = m.maxPlayers;
    room->keepMs = m.playerKeepMs;
    room->open = m.open;
    room->visible = m.visible;
    // The reference is taken before the unique_ptr moves into the map; the Room itself stays where
    // it is.
    Room& r = *room;
    roomsByName[r.appVersion + '\n' + r.name] = &r;
    rooms[r.id] = std::move(room);
    log("room \"" + r.name + "\" created");
    // enter() tests neither the open flag nor the places, so the creator gets into a room made
    // closed. As first player it also becomes master.
    enter(peer, r);
  }

  void joinRoom(Peer& peer, const std::string& name) {
    constexpr auto type = MessageType::JoinRoom;
    if (peer.room) return refuse(peer, type, Reason::AlreadyInRoom);
    Room* room = findRoom(peer.appVersion, name);
    if (!room) return refuse(peer, type, Reason::NoSuchRoom);
    if (!room->open) return refuse(peer, type, Reason::RoomClosed);
    if (!room->hasPlace()) return refuse(peer, type, Reason::RoomFull);
    enter(peer, *room);
  }

  void joinRandomRoom(Peer& peer) {
    if (peer.room) return refuse(peer, MessageType::JoinRandomRoom, Reason::AlreadyInRoom);
    // The map runs in creation order, so this picks the oldest fitting room, which fills rooms one
    // after another.
    for (auto& [id, room] : rooms)
      if (room->appVersion == peer.appVersion && room->listable() && room->hasPlace()) return enter(peer, *room);
    refuse(peer, MessageType::JoinRandomRoom, Reason::NoRandomRoom);
  }

  RejoinToken freshToken() {
    RejoinToken t;
    // Each draw supplies four bytes, so the token length has to be a multiple of four.
    for (std::size_t i = 0; i < t.size(); i += 4) {
      const std::uint32_t v = randomSource();
      for (std::size_t k = 0; k < 4; ++k) t[i + k] = static_cast<std::uint8_t>(v >> (8 * k));
    }
    return t;
  }

  // The caller has checked that the peer is in no room and may come in. The newcomer gets the
  // whole state in Joined, which already lists the newcomer, and the others get PlayerEntered.
  void enter(Peer& peer, Room& room) {
    leaveLobby(peer);
    Player player;
    player.actor = room.nextActor++;
    player.nickname = peer.nickname;
    player.peer = &peer;
    player.token = freshToken();
    while (tokens.count(tokenKey(player.token))) player.token = freshToken();
    tokens[tokenKey(player.token)] = {&room, player.actor};
    // May move the vector's contents, so Player pointers taken earlier are no longer good.
    room.players.push_back(player);
    peer.room = &room;
    peer.actor = player.actor;
    // The master is 0 in a new room and in one where everybody is away. No announcement is needed,
    // since nobody else is active to hear it.
    if (room.master == 0) room.master = player.actor;
    send(peer, joined(room, room.players.back(), false));
    broadcast(room, PlayerEntered{info(room.players.back())}, player.actor);
    listingChanged(room);
  }

  static PlayerInfo info(const Player& p) { return {p.actor, p.nickname, p.active, p.score, p.properties}; }

  Joined joined(const Room& room, const Player& me, bool rejoined) const {
    Joined j;
    j.name = room.name;
    j.maxPlayers = room.maxPlayers;
    j.playerKeepMs = room.keepMs;
    j.open = room.open;
    j.visible = room.visible;
    j.actor = me.actor;
    j.master = room.master;
    j.token = me.token;
    j.rejoined = rejoined;
    j.scene = room.scene;
    j.countdownRunning = room.countdownRunning;
    j.countdownStartMs = room.countdownStartMs;
    // Includes players who are away, marked inactive, so the receiver starts from the full state
    // and later messages need to carry changes only.
    for (const auto& p : room.players) j.players.push_back(info(p));
    for (const auto& [id, o] : room.objects) j.objects.push_back(o.info);
    return j;
  }

  // The player leaves for good: its objects go, the others are told, the master role moves on.
  void removePlayer(Room& room, std::uint32_t actor) {
    // The room may be destroyed by the end of this method, so callers must not touch it
    // afterwards. An unknown actor changes nothing.
    Player* p = room.player(actor);
    if (!p) return;
    // Must happen while the player is still there to read the token from, or the entry would point
    // to a closed room.
    tokens.erase(tokenKey(p->token));
    for (auto it = room.objects.begin(); it != room.objects.end();) {
      if (it->second.info.owner != actor) {
        ++it;
        continue;
      }
      const std::uint32_t id = it->first;
      it = room.objects.erase(it);
      broadcast(room, ObjectRemoved{id}, actor);
    }
    // Turns the pointer into an index for the erase; p is not valid after this.
    room.players.erase(room.players.begin() + (p - room.players.data()));
    broadcast(room, PlayerLeft{actor});
    if (room.master == actor) handOverMaster(room);
    listingChanged(room);
    // Comes last because it frees the room. Places kept for absent players hold a room open, since
    // they are still in the list.
    if (room.players.empty()) closeRoom(room);
  }

  // The active player with the lowest actor number becomes master; none when nobody is active.
  void handOverMaster(Room& room) {
    std::uint32_t next = 0;
    // New players are appended with rising numbers, so the first match has the lowest. With master
    // 1 leaving, 2 away and 3 active, the role goes to 3.
    for (const auto& p : room.players)
      if (p.active && p.actor != room.master) {
        next = p.actor;
        break;
      }
    room.master = next;
    if (next) broadcast(room, MasterChanged{next});
  }

  void closeRoom(Room& room) {
    log("room \"" + room.name + "\" closed");
    // The name entry goes first because its key is built from the room, which the next line
    // destroys.
    roomsByName.erase(room.appVersion + '\n' + room.name);
    rooms.erase(room.id);
  }

  void leaveRoom(Peer& peer, bool confirm) {
    Room* room = peer.room;
    if (!room) return;
    // Cleared before the removal, which may free the room. The actor number is still needed for it
    // and is reset afterwards.
    peer.room = nullptr;
    removePlayer(*room, peer.actor);
    peer.actor = 0;
    if (confirm) send(peer, LeftRoom{});
  }

  // A connection that ends without leaving keeps the player's place for the room's keep time.
  void dropped(Peer& peer) {
    leaveLobby(peer);
    Room* room = peer.room;
    if (!room || peer.closing) return;
    peer.room = nullptr;
    Player* p = room->player(peer.actor);
    if (!p) return;
    // With no keep time a lost connection counts as leaving.
    if (room->keepMs == 0) return removePlayer(*room, peer.actor);
    p->active = false;
    p->peer = nullptr;
    p->inactiveSinceMs = now();
    // A drop at 10000 with a keep time of 30000 falls due at 40000.
    expiries.emplace(p->inactiveSinceMs + room->keepMs, std::pair{room->id, p->actor});
    broadcast(*room, PlayerActivity{p->actor, false});
    // The role does not come back on a rejoin unless the room has no master by then. The lobby
    // list is not marked, as the player still counts.
    if (room->master == p->actor) handOverMaster(*room);
  }

  void expirePlayers() {
    const std::uint64_t t = now();
    while (!expiries.empty() && expiries.begin()->first <= t) {
      // Copied out of the entry, since the next line erases it.
      const auto [roomId, actor] = expiries.begin()->second;
      expiries.erase(expiries.begin());
      auto it = rooms.find(roomId);
      if (it == rooms.end()) continue;
      Room& room = *it->second;
      const Player* p = room.player(actor);
      // A player that came back, or went away again later, has another entry or none.
      if (p && !p->active && p->inactiveSinceMs + room.keepMs <= t) removePlayer(room, actor);
    }
  }

  void rejoin(Peer& peer, const RejoinToken& token) {
    constexpr auto type = MessageType::Rejoin;
    if (peer.room) return refuse(peer, type, Reason::AlreadyInRoom);
    auto it = tokens.find(tokenKey(token));
    if (it == tokens.end()) return refuse(peer, type, Reason::RejoinExpired);
    Room& room = *it->second.first;
    Player* p = room.player(it->second.second);
    if (!p) return refuse(peer, type, Reason::RejoinExpired);
    // Covers a place whose time ran out since expirePlayers last looked.
    if (!p->active && now() - p->inactiveSinceMs > room.keepMs) return refuse(peer, type, Reason::RejoinExpired);
    if (p->active && p->peer) {
      // The old connection has not timed out yet: this one takes its place.
      Peer& old = *p->peer;
      // Cuts the old connection off from the player first, so that its coming disconnect cannot
      // mark the player as away.
      old.room = nullptr;
      old.actor = 0;
      send(old, Kicked{Reason::ReplacedByRejoin, std::string(reasonText(Reason::ReplacedByRejoin))});
      old.closing = true;
      enet_peer_disconnect_later(old.enet, static_cast<std::uint32_t>(Reason::ReplacedByRejoin));
    }
    leaveLobby(peer);
    // Remembered because the others are told of a return only if they were told of the absence; a
    // takeover goes unnoticed by them.
    const bool wasActive = p->active;
    p->active = true;
    p->peer = &peer;
    peer.room = &room;
    peer.actor = p->actor;
    // The name held in the room wins over the one given in this connection's hello.
    peer.nickname = p->nickname;
    if (room.master == 0) room.master = p->actor;
    // Sends the whole state again, as changes made during the absence did not reach the player.
    // The token in it is unchanged and works for the next drop too.
    send(peer, joined(room, *p, true));
    if (!wasActive) broadcast(room, PlayerActivity{p->actor, true}, p->actor);
    if (room.master == p->actor && !wasActive) broadcast(room, MasterChanged{p->actor}, p->actor);
  }

  // ---- inside a room ------------------------------------------------------------------------------

  // The sender's room and player, or a refusal of `type` and null.
  Player* member(Peer& peer, MessageType type) {
    if (!peer.room) {
      refuse(peer, type, Reason::NotInRoom);
      return nullptr;
    }
    return peer.room->player(peer.actor);
  }

  bool isMaster(Peer& peer, MessageType type) {
    // Both refusals are sent from here, so a caller just returns on false.
    if (!member(peer, type)) return false;
    if (peer.room->master == peer.actor) return true;
    refuse(peer, type, Reason::NotMaster);
    return false;
  }

  bool valueFits(const Value& v) const {
    const auto* text = std::get_if<std::string>(&v);
    // Only text has a limit here, and empty text is allowed; other kinds of value pass.
    return !text || textFits(*text, settings.maxChatChars);
  }

  void setProperties(Peer& peer, const SetProperties& m) {
    constexpr auto type = MessageType::SetProperties;
    Player* p = member(peer, type);
    if (!p) return;
    if (m.actor != p->actor) return refuse(peer, type, Reason::NotYourPlayer);
    // Works on a copy, so one bad entry refuses the request as a whole and leaves the stored
    // properties as they were.
    Properties merged = p->properties;
    for (const auto& prop : m.properties) {
      if (!nameFits(prop.key, settings.maxNameChars) || !valueFits(prop.value)) return refuse(peer, type, Reason::BadProperty);
      auto it = std::find_if(merged.begin(), merged.end(), [&](const Property& q) { return q.key == prop.key; });
      // An empty value removes the key; removing one that is not there is no error.
      if (std::holds_alternative<std::monostate>(prop.value)) {
        if (it != merged.end()) merged.erase(it);
      } else if (it != merged.end()) {
        it->value = prop.value;
      } else {
        merged.push_back(prop);
      }
    }
    // Tested after merging, so a player at the limit can still change values, or swap one key for
    // another in a single request.
    if (merged.size() > settings.maxPropertiesPerPlayer) return refuse(peer, type, Reason::BadProperty);
    p->properties = std::move(merged);
    // Sends the changes as they came, removals included, and the sender gets them too.
    broadcast(*peer.room, PropertiesChanged{p->actor, m.properties});
  }

  void setScore(Peer& peer, const SetScore& m) {
    Player* p = member(peer, MessageType::SetScore);
    if (!p) return;
    if (m.actor != p->actor) return refuse(peer, MessageType::SetScore, Reason::NotYourPlayer);
    p->score = m.score;
    broadcast(*peer.room, ScoreChanged{p->actor, m.score});
  }

  void setNickname(Peer& peer, const std::string& nickname) {
    if (!nameFits(nickname, settings.maxNicknameChars)) return refuse(peer, MessageType::SetNickname, Reason::BadNickname);
    peer.nickname = nickname;
    // Outside a room the new name is just remembered, and enter() uses it later.
    if (!peer.room) return;
    Player* p = peer.room->player(peer.actor);
    p->nickname = nickname;
    broadcast(*peer.room, NicknameChanged{p->actor, nickname});
  }

  // The master loads its own scene at once; the others are told, and later joiners read it in Joined.
  void loadScene(Peer& peer, const std::string& name) {
    if (!isMaster(peer, MessageType::LoadScene)) return;
    if (!nameFits(name, settings.maxRoomNameChars)) return refuse(peer, MessageType::LoadScene, Reason::BadSceneName);
    peer.room->scene = name;
    // Every later call replaces the stored scene, so Joined shows the latest one.
    broadcast(*peer.room, SceneLoad{name}, peer.actor);
  }

  void setRoomSettings(Peer& peer, const SetRoomSettings& m) {
    if (!isMaster(peer, MessageType::SetRoomSettings)) return;
    peer.room->open = m.open;
    peer.room->visible = m.visible;
    broadcast(*peer.room, RoomSettingsChanged{m.open, m.visible});
    // Opening, closing or hiding decides whether the lobby lists the room.
    listingChanged(*peer.room);
  }

  void startCountdown(Peer& peer) {
    if (!isMaster(peer, MessageType::StartCountdown)) return;
    Room& room = *peer.room;
    // A second start is ignored without a refusal, so the first start time stands. Nothing here
    // clears the flag, so a room has one countdown in its life.
    if (room.countdownRunning) return;
    room.countdownRunning = true;
    room.countdownStartMs = now();
    broadcast(room, CountdownStarted{room.countdownStartMs});
  }

  void createObject(Peer& peer, const CreateObject& m) {
    constexpr auto type = MessageType::CreateObject;
    Player* p = member(peer, type);
    if (!p) return;
    if (!nameFits(m.templateName, settings.maxRoomNameChars)) return refuse(peer, type, Reason::BadText);
    Room& room = *peer.room;
    // Counted anew from the room's objects, so removed ones free their share without any
    // bookkeeping.
    const auto owned = std::count_if(room.objects.begin(), room.objects.end(),
                                     [&](const auto& o) { return o.second.info.owner == p->actor; });
    if (static_cast<std::size_t>(owned) >= settings.maxObjectsPerPlayer) return refuse(peer, type, Reason::ObjectLimit);
    Object o;
    o.info = {room.nextObjectId++, p->actor, m.templateName, m.pose};
    room.objects[o.info.id] = o;
    // Goes to the creator as well, who learns the new id from it and gets m.ref back with it.
    broadcast(room, ObjectCreated{o.info, m.ref});
  }

  void removeObject(Peer& peer, std::uint32_t id) {
    constexpr auto type = MessageType::RemoveObject;
    Player* p = member(peer, type);
    if (!p) return;
    auto it = peer.room->objects.find(id);
    if (it == peer.room->objects.end()) return refuse(peer, type, Reason::NoSuchObject);
    if (it->second.info.owner != p->actor) return refuse(peer, type, Reason::NotOwner);
    peer.room->objects.erase(it);
    broadcast(*peer.room, ObjectRemoved{id});
  }

  void streamState(Peer& peer, std::uint32_t id, std::span<const std::uint8_t> record) {
    constexpr auto type = MessageType::StreamState;
    Room* room = peer.room;
    // All refusals on this path are the throttled kind, because records can arrive many times a
    // second.
    if (!room) return refuseQuietly(peer, type, Reason::NotInRoom);
    auto it = room->objects.find(id);
    if (it == room->objects.end()) return refuseQuietly(peer, type, Reason::NoSuchObject);
    Object& object = it->second;
    if (object.info.owner != peer.actor) return refuseQuietly(peer, type, Reason::NotOwner);
    if (record.size() > settings.maxStreamRecordBytes) return refuseQuietly(peer, type, Reason::StreamTooLarge);
    switch (checkRecord(record, settings.maxChatChars)) {
      case RecordCheck::Good: break;
      case RecordCheck::Malformed: return refuseQuietly(peer, type, Reason::StreamTooLarge);
      case RecordCheck::TextTooLong: return refuseQuietly(peer, type, Reason::BadText);
    }
    // Charged last, so records refused above do not use up the object's budget.
    if (!object.sends.take(now(), settings.maxStreamSendsPerSecond)) return refuseQuietly(peer, type, Reason::StreamRate);
    relayStream(*room, peer.actor, id, record);
  }

  void relayStream(Room& room, std::uint32_t from, std::uint32_t id, std::span<const std::uint8_t> record) {
    scratch.clear();
    encodeStreamRelayHead(id, record.size(), scratch);
    const std::size_t head = scratch.size();
    // Created without data, ENet just allocates the space, and the head and record are written
    // straight into it. Flags 0 make it unreliable: a lost record is not sent again, and one
    // arriving after a newer one is dropped.
    ENetPacket* p = enet_packet_create(nullptr, head + record.size(), 0);
    std::copy(scratch.begin(), scratch.end(), p->data);
    std::copy(record.begin(), record.end(), p->data + head);
    for (auto& player : room.players)
      if (player.active && player.peer && player.actor != from) sendPacket(player.peer->enet, p, kStreamChannel);
    release(p);
  }

  void remoteCall(Peer& peer, const RemoteCall& m) {
    constexpr auto type = MessageType::RemoteCall;
    Player* p = member(peer, type);
    if (!p) return;
    // The object has to exist but need not belong to the caller, so any member may call a method
    // on any object in the room.
    if (!peer.room->objects.count(m.id)) return refuse(peer, type, Reason::NoSuchObject);
    if (!nameFits(m.method, settings.maxNameChars)) return refuse(peer, type, Reason::BadText);
    for (const auto& a : m.arguments)
      if (!valueFits(a)) return refuse(peer, type, Reason::BadText);
    // One budget for all of the player's calls, whichever object they name. Calls refused above
    // cost nothing.
    if (!p->calls.take(now(), settings.maxCallsPerSecond)) return refuse(peer, type, Reason::CallRate);
    // The sender is who the server knows, whatever the message claims; the sender runs its own call.
    broadcast(*peer.room, RemoteCallRelay{m.id, p->actor, m.method, m.arguments}, p->actor);
  }
};

RoomService::RoomService(RoomServiceSettings settings) : impl_(std::make_unique<Impl>(std::move(settings))) {}

// Joins the serving thread before Impl is destroyed, as that thread uses it to the end.
RoomService::~RoomService() { stop(); }

bool RoomService::start() {
  if (impl_->host || impl_->thread.joinable()) return true;
  // Binds on the caller's thread, so a bad address or a taken port is reported by the return
  // value, with the reason in error().
  if (!impl_->bind()) return false;
  impl_->stopping = false;
  impl_->thread = std::thread([this] { impl_->serve(); });
  return true;
}

// Serves on the calling thread and returns after another thread calls stop(), or at once with
// false when binding fails.
bool RoomService::run() {
  impl_->stopping = false;
  if (!impl_->bind()) return false;
  impl_->serve();
  return true;
}

void RoomService::stop() {
  // Seen by the loop after its current wait of at most 5 ms; saying goodbye to the peers can then
  // take about half a second. For a service begun with run() this does not wait for the end.
  // Calling it twice is harmless.
  impl_->stopping = true;
  if (impl_->thread.joinable()) impl_->thread.join();
}

// 0 until a bind has succeeded.
std::uint16_t RoomService::port() const { return impl_->boundPort; }

std::string RoomService::error() const {
  // Returns a copy made under the lock, so the text may be read while another thread sets a new
  // one.
  std::lock_guard lock(impl_->errorMutex);
  return impl_->error;
}

}  // namespace mopo::rooms
