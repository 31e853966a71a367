#pragma once
// The room service: players connect over ENet with a nickname and an app version, list, create and join
// rooms, and inside a room share properties, scores, a scene, networked objects with their state
// streams, and remote calls.
//
//   RoomService rooms({.port = 0});          // loopback, any free port
//   if (!rooms.start()) log(rooms.error());  // serves on its own thread
//   connectTo("127.0.0.1", rooms.port());
//   rooms.stop();
//
// The server is the authority: it stamps the sender of every relayed call, lets only an object's owner
// stream or remove it, only the master load scenes or change the room, only a player set its own
// properties, and caps every size and rate with a clear refusal. A peer whose message cannot be decoded
// is sent away with a reason; nothing else is touched.
//
// All room state lives on the service's one thread; start(), stop() and port() may be called from any.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace mopo::rooms {

struct RoomServiceSettings {
  // Loopback unless opened on purpose (for example "0.0.0.0" for friends on the local network).
  std::string bindAddress = "127.0.0.1";
  std::uint16_t port = 0;  // 0: any free port, read back with port()
  std::size_t maxPeers = 4000;

  std::size_t maxNicknameChars = 32;
  std::size_t maxRoomNameChars = 64;
  std::size_t maxChatChars = 120;  // every text in a stream record, property or call argument
  std::size_t maxStreamRecordBytes = 512;
  std::size_t maxObjectsPerPlayer = 8;
  double maxStreamSendsPerSecond = 60;  // per object
  double maxCallsPerSecond = 20;        // per player
  std::size_t maxRoomsListed = 256;     // per listing update
  std::uint32_t maxPlayerKeepMs = 60000;
  std::size_t maxPropertiesPerPlayer = 32;
  std::size_t maxNameChars = 32;  // property keys, method names, app versions
  std::uint32_t lobbyUpdateMs = 100;  // the shortest gap between two listing updates

  // How long a silent connection lasts before it counts as dropped (its player is then kept for the
  // room's keep time).
  std::uint32_t peerTimeoutMs = 5000;
  // Milliseconds of service time; the steady clock when empty. Tests move it by hand.
  std::function<std::uint64_t()> clockMs;
  // Where the service's log lines go; standard error when empty.
  std::function<void(std::string_view)> log;
};

class RoomService {
 public:
  explicit RoomService(RoomServiceSettings settings = {});
  ~RoomService();  // stops
  RoomService(const RoomService&) = delete;
  RoomService& operator=(const RoomService&) = delete;

  // Binds, then serves on a thread of its own. False when the address cannot be bound (see error()).
  bool start();
  // Binds, then serves on the calling thread until stop() is called from another.
  bool run();
  void stop();

  std::uint16_t port() const;
  std::string error() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace mopo::rooms
