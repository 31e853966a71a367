#include "game/online/RaceRejoin.h"

#include <charconv>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/rooms/RoomNetwork.h"
#include "engine/platform/DeviceClock.h"
#include "game/Numbering.h"
#include "game/profile/ProfileKeys.h"
#include "game/profile/ProfileStore.h"

namespace mopo::online {
namespace {

using net::rooms::RejoinToken;

std::string hexOf(const RejoinToken& token) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  for (std::uint8_t b : token) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

int nibble(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<RejoinToken> tokenOf(const std::string& hex) {
  RejoinToken token{};
  if (hex.size() != token.size() * 2) return std::nullopt;
  for (std::size_t i = 0; i < token.size(); ++i) {
    const int hi = nibble(hex[2 * i]);
    const int lo = nibble(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    token[i] = static_cast<std::uint8_t>(hi << 4 | lo);
  }
  return token;
}

std::optional<std::int64_t> secondsOf(const std::string& text) {
  std::int64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

// Days from 1970-01-01 of a date of the proleptic Gregorian calendar.
std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

}  // namespace

std::string serviceAddress(const net::rooms::RoomClientSettings& settings) {
  return settings.host + ":" + std::to_string(settings.port);
}

std::int64_t deviceSeconds(const ClockReading& r) {
  return daysFromCivil(r.year, r.month, r.day) * 86400 + r.hour * 3600 + r.minute * 60 + r.second;
}

void keepRaceSeat(ProfileStore& profile, const net::rooms::RoomClient& client, std::int64_t nowSeconds) {
  const net::rooms::RoomState* room = client.room();
  const RejoinToken* token = client.rejoinToken();
  if (!room || !token) return;
  profile.setString(keys::racetoken, hexOf(*token));
  profile.setString(keys::raceroom, room->name);
  profile.setString(keys::raceservice, serviceAddress(client.settings()));
  touchRaceSeat(profile, nowSeconds);
}

void touchRaceSeat(ProfileStore& profile, std::int64_t nowSeconds) {
  if (profile.hasKey(keys::racetoken)) profile.setString(keys::racetime, std::to_string(nowSeconds));
}

void clearRaceSeat(ProfileStore& profile) {
  for (std::string_view key : {keys::racetoken, keys::raceroom, keys::raceservice, keys::racetime})
    profile.deleteKey(key);
}

std::optional<RaceSeat> freshRaceSeat(ProfileStore& profile, const std::string& service, std::int64_t nowSeconds) {
  if (!profile.hasKey(keys::racetoken)) return std::nullopt;
  const auto token = tokenOf(profile.getString(keys::racetoken));
  const auto seconds = secondsOf(profile.getString(keys::racetime));
  const std::string kept = profile.getString(keys::raceservice);
  // The time is renewed every second in the race, so the drop came at most a second after it. A clock
  // that went back counts as stale.
  const std::int64_t keep = kPlayerKeepMs / 1000;
  const bool fresh = token && seconds && kept == service && nowSeconds >= *seconds && nowSeconds - *seconds <= keep;
  if (!fresh) {
    clearRaceSeat(profile);
    return std::nullopt;
  }
  return RaceSeat{*token, profile.getString(keys::raceroom), kept, *seconds};
}

net::rooms::Properties keptRecordProperties(float roomrecord, Vec3 flag) {
  using net::rooms::Value;
  return {{kRoomRecordKey, Value(roomrecord)}, {kRecordFlagXKey, Value(flag.x)}, {kRecordFlagYKey, Value(flag.y)}};
}

std::optional<KeptRecord> keptRecordOf(const net::rooms::RoomPlayer& player) {
  auto number = [&](const char* key) -> const float* {
    const net::rooms::Value* v = player.property(key);
    return v ? std::get_if<float>(v) : nullptr;
  };
  const float* record = number(kRoomRecordKey);
  const float* x = number(kRecordFlagXKey);
  const float* y = number(kRecordFlagYKey);
  if (!record || !x || !y) return std::nullopt;
  return KeptRecord{*record, {*x, *y, 0}};
}

// ---- at the game's start ----------------------------------------------------------------------------

RaceRejoin::RaceRejoin(Engine& engine, net::rooms::RoomNetwork& rooms, ProfileStore& profile, const DeviceClock& clock)
    : engine_(engine), rooms_(rooms), profile_(profile), clock_(clock) {}

RaceRejoin::~RaceRejoin() { rooms_.removeListener(this); }

bool RaceRejoin::start() {
  const auto seat = freshRaceSeat(profile_, serviceAddress(rooms_.client().settings()), deviceSeconds(clock_.now()));
  if (!seat) return false;
  log::info("rooms: back to the race in " + seat->room);
  waiting_ = true;
  rooms_.addListener(this);
  // The race's own scene loads follow the master, as the lobby would have set.
  rooms_.setAutomaticallySyncScene(true);
  rooms_.rejoin(profile_.getString(keys::myname), seat->token);
  return true;
}

void RaceRejoin::finish() {
  waiting_ = false;
  rooms_.removeListener(this);
}

void RaceRejoin::onJoinedRoom(bool rejoined) {
  if (!rejoined) return;
  finish();
  // The race set-up reads the online track, whatever the garage showed since the start.
  profile_.setInt(keys::maa, kOnlineTrack);
  // A room whose race has not started yet is waited for in the lobby's room panel.
  const net::rooms::RoomState* room = rooms_.client().room();
  if (room && !room->scene.empty())
    engine_.loadScene(room->scene);
  else
    engine_.loadScene(kLobbyScene);
}

void RaceRejoin::onRefused(net::rooms::MessageType request, net::rooms::Reason, const std::string&) {
  if (request != net::rooms::MessageType::Rejoin) return;
  // The place has gone (too late, or the service forgot it): the lobby, as after any lost race.
  finish();
  clearRaceSeat(profile_);
  rooms_.client().disconnect();
  engine_.loadScene(kLobbyScene);
}

// Not reached: the seat stays for the keep time, and the player goes on from wherever the game started.
void RaceRejoin::onDisconnected(net::rooms::Reason, const std::string&) { finish(); }

}  // namespace mopo::online
