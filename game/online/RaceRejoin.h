#pragma once
// Coming back to an online room as the same player. While in a room (the lobby's room panel or the
// race) the game keeps its seat in the profile: the service's rejoin token, the room, the service's
// address and the device time it was last there (renewed every second); leaving on purpose clears it.
// A game killed there and started again within the room's keep time rejoins from that seat: into the
// race, where its bike, flag and name tag are its own again, or, before the race, into the lobby's room
// panel. A stale seat, or one the service refuses, is cleared. The token is a credential: never logged.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Math.h"
#include "engine/net/rooms/RoomClient.h"

namespace mopo {

class DeviceClock;
class Engine;
class ProfileStore;
struct ClockReading;
namespace net::rooms {
class RoomNetwork;
}

namespace online {

// How long the service keeps a dropped player's place in the rooms the lobby creates.
inline constexpr std::uint32_t kPlayerKeepMs = 10000;

struct RaceSeat {
  net::rooms::RejoinToken token{};
  std::string room;
  std::string service;  // host:port
  std::int64_t seconds = 0;
};

std::string serviceAddress(const net::rooms::RoomClientSettings& settings);
// Seconds of the device's local time on one continuous count (whole days since 1970 and the time of day).
std::int64_t deviceSeconds(const ClockReading& reading);

// Writes the seat of the room the client is in; nothing outside a room.
void keepRaceSeat(ProfileStore& profile, const net::rooms::RoomClient& client, std::int64_t nowSeconds);
// Renews only the time of a seat already kept.
void touchRaceSeat(ProfileStore& profile, std::int64_t nowSeconds);
void clearRaceSeat(ProfileStore& profile);
// The seat kept for this service and still inside the keep time; any other seat is cleared.
std::optional<RaceSeat> freshRaceSeat(ProfileStore& profile, const std::string& service, std::int64_t nowSeconds);

// What the rider's device keeps on its own player in the room, where a rejoin finds it again: the room
// record and where the record flag stands (the service knows only the pose an object was created at).
struct KeptRecord {
  float roomrecord = 0;
  Vec3 flag{};
};
inline constexpr const char* kRoomRecordKey = "RoomRecord";
inline constexpr const char* kRecordFlagXKey = "RecordFlagX";
inline constexpr const char* kRecordFlagYKey = "RecordFlagY";
net::rooms::Properties keptRecordProperties(float roomrecord, Vec3 flag);
// Null until the player has set a room record in this room.
std::optional<KeptRecord> keptRecordOf(const net::rooms::RoomPlayer& player);

// Run once when the game starts: rejoins from a fresh seat, loads the room's race once back in (the
// lobby while the room has not started one), and goes to the lobby when the service refuses (the place
// has gone).
class RaceRejoin : private net::rooms::RoomListener {
 public:
  RaceRejoin(Engine& engine, net::rooms::RoomNetwork& rooms, ProfileStore& profile, const DeviceClock& clock);
  ~RaceRejoin() override;
  RaceRejoin(const RaceRejoin&) = delete;
  RaceRejoin& operator=(const RaceRejoin&) = delete;

  // True when a seat was fresh and the rejoin is on its way.
  bool start();
  bool waiting() const { return waiting_; }

 private:
  void onJoinedRoom(bool rejoined) override;
  void onRefused(net::rooms::MessageType request, net::rooms::Reason reason, const std::string& text) override;
  void onDisconnected(net::rooms::Reason reason, const std::string& text) override;
  void finish();

  Engine& engine_;
  net::rooms::RoomNetwork& rooms_;
  ProfileStore& profile_;
  const DeviceClock& clock_;
  bool waiting_ = false;
};

}  // namespace online
}  // namespace mopo
