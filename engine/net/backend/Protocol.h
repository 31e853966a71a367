#pragma once
// The game back-end's wire protocol, shared by the server (services/backend) and the game's client:
// paths, JSON shapes, error codes and the limits both sides check. Header-only on nlohmann-json, so the
// server can use it without linking the rest of the engine.
//
// Every request is a POST with a JSON object body; every request but login carries
// "Authorization: Bearer <ticket>". Errors answer {"error": CODE, "message": TEXT, "details": TEXT}.
//
// Sections: limits and codes, text checks, requests (build and parse), replies (build and parse).
#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace mopo::backend {

using Json = nlohmann::json;

// ---- Limits and codes -------------------------------------------------------------------------------

inline constexpr int kProtocolVersion = 1;
inline constexpr std::size_t kMaxBodyBytes = 64 * 1024;
// A statistics update carries the replays of its values, so it may be larger than other requests.
inline constexpr std::size_t kMaxStatisticsBodyBytes = 512 * 1024;
// One replay, as bytes (its text in a request is a third larger): a 3-minute run takes under 4 KiB.
inline constexpr std::size_t kMaxReplayBytes = 16 * 1024;
// Each replay costs the server a re-run: an update carries at most this many (the game sends up to 15).
inline constexpr std::size_t kMaxReplaysPerUpdate = 20;
inline constexpr std::size_t kMinCustomIdChars = 6;
inline constexpr std::size_t kMaxCustomIdChars = 128;
inline constexpr std::size_t kMaxTitleBytes = 64;
inline constexpr std::size_t kMaxStatisticNameBytes = 64;
inline constexpr std::size_t kMaxStatisticsPerUpdate = 100;
inline constexpr int kMinBoardCount = 1;
inline constexpr int kMaxBoardCount = 100;
inline constexpr std::size_t kMaxUserDataKeys = 100;
inline constexpr std::size_t kMaxUserDataKeyBytes = 64;
inline constexpr std::size_t kMaxUserDataValueBytes = 4096;
inline constexpr std::size_t kMaxDisplayNameChars = 32;
inline constexpr std::int64_t kTicketLifetimeSeconds = 3600;

namespace path {
inline constexpr const char* kInfo = "/v1/info";
inline constexpr const char* kLogin = "/v1/login";
inline constexpr const char* kStatistics = "/v1/statistics";
inline constexpr const char* kLeaderboard = "/v1/leaderboard";
inline constexpr const char* kDisplayName = "/v1/displayname";
inline constexpr const char* kUserDataUpdate = "/v1/userdata/update";
inline constexpr const char* kUserDataGet = "/v1/userdata/get";
inline constexpr const char* kReplay = "/v1/replay";
}  // namespace path

namespace code {
inline constexpr const char* kBadJson = "bad_json";
inline constexpr const char* kBadRequest = "bad_request";  // not readable as HTTP
inline constexpr const char* kInvalidArgument = "invalid_argument";
inline constexpr const char* kBodyTooLarge = "body_too_large";
inline constexpr const char* kUnauthorized = "unauthorized";
inline constexpr const char* kRateLimited = "rate_limited";
inline constexpr const char* kNotFound = "not_found";
inline constexpr const char* kUnknownTitle = "unknown_title";
inline constexpr const char* kAccountNotFound = "account_not_found";
inline constexpr const char* kTooManyKeys = "too_many_keys";
inline constexpr const char* kUnknownVersion = "unknown_version";
inline constexpr const char* kNoReplay = "no_replay";  // the board row asked for holds no replay
inline constexpr const char* kInternal = "internal";
// Set by the client, never sent by the server: no answer within the client's time-out.
inline constexpr const char* kTimeout = "timeout";
inline constexpr const char* kNetwork = "network";
inline constexpr const char* kBadReply = "bad_reply";  // an answer the client could not read
}  // namespace code

// Why a statistic value of an update was not stored (the update itself still succeeds).
namespace refusal {
inline constexpr const char* kNoReplay = "no_replay";            // sent without the replay of its run
inline constexpr const char* kBadReplay = "bad_replay";          // the replay is damaged or not a replay
inline constexpr const char* kOtherVersion = "other_simulation"; // recorded by another simulation version
inline constexpr const char* kNotThisStatistic = "wrong_run";    // a run of another track or bike
inline constexpr const char* kNotReached = "not_reached";        // the replayed run does not reach the value
inline constexpr const char* kUnknownStatistic = "unknown_statistic";  // no run can set this statistic
inline constexpr const char* kBusy = "busy";                     // too many checks waiting; send it again later
inline constexpr const char* kCopied = "copied";                 // another rider's run, already on the board
}  // namespace refusal

// A refused request: the code, a sentence for people, and what exactly was wrong (field, limit).
struct Error {
  int status = 400;
  std::string code;
  std::string message;
  std::string details;
};

inline Error badArgument(std::string message, std::string details) {
  return {400, code::kInvalidArgument, std::move(message), std::move(details)};
}

// ---- Text checks --------------------------------------------------------------------------------------

// Code points in valid UTF-8 (the JSON parser has already rejected invalid sequences).
inline std::size_t utf8Length(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// C0 controls, DEL and the C1 controls (U+0080..U+009F, encoded C2 80..C2 9F).
inline bool hasControlCharacters(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c == 0x7F) return true;
    if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) <= 0x9F) return true;
  }
  return false;
}

// ---- Base64 (RFC 4648, with padding): how replays travel inside JSON ---------------------------------

inline std::string base64Encode(std::string_view bytes) {
  static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 3; ++k) v = (v << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    for (std::size_t k = 0; k < 4; ++k) out += k <= n ? digits[(v >> (18 - 6 * k)) & 63] : '=';
  }
  return out;
}

// None for anything but canonical padded base64 (no blanks, no line breaks).
inline std::optional<std::string> base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    const int pad = last ? (text[i + 3] == '=') + (text[i + 2] == '=') : 0;
    if (pad == 1 && text[i + 2] == '=') return std::nullopt;  // "x=y=" style
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const int d = k >= 4 - static_cast<std::size_t>(pad) ? 0 : value(text[i + k]);
      if (d < 0) return std::nullopt;
      v = (v << 6) | static_cast<std::uint32_t>(d);
    }
    out += static_cast<char>(v >> 16);
    if (pad < 2) out += static_cast<char>((v >> 8) & 255);
    if (pad < 1) out += static_cast<char>(v & 255);
  }
  return out;
}

// ---- Requests -----------------------------------------------------------------------------------------

struct LoginRequest {
  std::string title;
  std::string customId;
  bool create = true;
};

struct StatisticUpdate {
  std::string name;
  std::int32_t value = 0;
  std::optional<std::string> replay;  // the bytes of the replay of the run that set the value
};

struct StatisticsRequest {
  std::vector<StatisticUpdate> statistics;
};

struct LeaderboardRequest {
  std::string statistic;
  int start = 0;
  int count = 10;
  // A past version of a restarting board (yesterday's daily board, ...); none means the current one.
  std::optional<std::int64_t> version;
};

// A board row's replay: by its place on the current board (rank, 1-based) or by its player.
struct ReplayRequest {
  std::string statistic;
  std::optional<std::int64_t> rank;
  std::optional<std::int64_t> player;
};

struct DisplayNameRequest {
  std::string name;  // empty clears the display name
};

struct UserDataUpdateRequest {
  std::map<std::string, std::string> data;
};

inline Json toJson(const LoginRequest& r) {
  return {{"title", r.title}, {"customId", r.customId}, {"create", r.create}};
}
inline Json toJson(const StatisticsRequest& r) {
  Json list = Json::array();
  for (const auto& s : r.statistics) {
    Json item{{"name", s.name}, {"value", s.value}};
    if (s.replay) item["replay"] = base64Encode(*s.replay);
    list.push_back(std::move(item));
  }
  return {{"statistics", std::move(list)}};
}
inline Json toJson(const ReplayRequest& r) {
  Json j{{"statistic", r.statistic}};
  if (r.rank) j["rank"] = *r.rank;
  if (r.player) j["player"] = *r.player;
  return j;
}
inline Json toJson(const LeaderboardRequest& r) {
  Json j{{"statistic", r.statistic}, {"start", r.start}, {"count", r.count}};
  if (r.version) j["version"] = *r.version;
  return j;
}
inline Json toJson(const DisplayNameRequest& r) { return {{"name", r.name}}; }
inline Json toJson(const UserDataUpdateRequest& r) { return {{"data", r.data}}; }

namespace detail {

inline const Json* member(const Json& body, const char* key) {
  auto it = body.find(key);
  return it == body.end() ? nullptr : &*it;
}

inline std::optional<Error> readText(const Json& body, const char* key, std::string& out) {
  const Json* v = member(body, key);
  if (!v || !v->is_string()) return badArgument(std::string(key) + " must be a text", key);
  out = v->get<std::string>();
  return std::nullopt;
}

// Integers only: 12.0, true and "12" are wrong types, and anything outside the range is refused.
inline std::optional<Error> readInt(const Json& v, const std::string& where, std::int64_t lo, std::int64_t hi,
                                    std::int64_t& out) {
  if (!v.is_number_integer()) return badArgument(where + " must be an integer", where);
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(hi)) return badArgument(where + " is out of range", where);
    out = static_cast<std::int64_t>(u);
  } else {
    out = v.get<std::int64_t>();
  }
  if (out < lo || out > hi) return badArgument(where + " is out of range", where);
  return std::nullopt;
}

inline std::optional<Error> requireObject(const Json& body) {
  if (!body.is_object()) return badArgument("the body must be a JSON object", "body");
  return std::nullopt;
}

}  // namespace detail

inline std::optional<Error> parse(const Json& body, LoginRequest& out) {
  if (auto e = detail::requireObject(body)) return e;
  if (auto e = detail::readText(body, "title", out.title)) return e;
  if (auto e = detail::readText(body, "customId", out.customId)) return e;
  if (out.title.empty() || out.title.size() > kMaxTitleBytes) return badArgument("title is empty or too long", "title");
  const std::size_t n = utf8Length(out.customId);
  if (n < kMinCustomIdChars || n > kMaxCustomIdChars)
    return badArgument("customId must be 6-128 characters", "customId");
  out.create = false;
  if (const Json* c = detail::member(body, "create")) {
    if (!c->is_boolean()) return badArgument("create must be true or false", "create");
    out.create = c->get<bool>();
  }
  return std::nullopt;
}

inline std::optional<Error> parse(const Json& body, StatisticsRequest& out) {
  if (auto e = detail::requireObject(body)) return e;
  const Json* list = detail::member(body, "statistics");
  if (!list || !list->is_array()) return badArgument("statistics must be a list", "statistics");
  if (list->size() > kMaxStatisticsPerUpdate)
    return badArgument("at most 100 statistics per update", "statistics");
  out.statistics.clear();
  out.statistics.reserve(list->size());
  std::size_t replays = 0;
  for (std::size_t i = 0; i < list->size(); ++i) {
    const Json& item = (*list)[i];
    const std::string where = "statistics[" + std::to_string(i) + "]";
    if (!item.is_object()) return badArgument(where + " must be an object", where);
    StatisticUpdate s;
    if (auto e = detail::readText(item, "name", s.name)) return badArgument(e->message, where + ".name");
    if (s.name.empty() || s.name.size() > kMaxStatisticNameBytes)
      return badArgument("a statistic name is 1-64 bytes", where + ".name");
    const Json* v = detail::member(item, "value");
    std::int64_t value = 0;
    if (!v) return badArgument("value is missing", where + ".value");
    if (auto e = detail::readInt(*v, where + ".value", std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max(), value))
      return e;
    s.value = static_cast<std::int32_t>(value);
    if (const Json* r = detail::member(item, "replay"); r && !r->is_null()) {
      if (!r->is_string()) return badArgument("a replay is a base64 text", where + ".replay");
      const auto& text = r->get_ref<const std::string&>();
      if (text.size() > (kMaxReplayBytes + 2) / 3 * 4)
        return badArgument("a replay is at most " + std::to_string(kMaxReplayBytes) + " bytes", where + ".replay");
      s.replay = base64Decode(text);
      if (!s.replay) return badArgument("a replay is a base64 text", where + ".replay");
      if (s.replay->size() > kMaxReplayBytes)
        return badArgument("a replay is at most " + std::to_string(kMaxReplayBytes) + " bytes", where + ".replay");
      if (++replays > kMaxReplaysPerUpdate)
        return badArgument("at most " + std::to_string(kMaxReplaysPerUpdate) + " replays per update", where + ".replay");
    }
    out.statistics.push_back(std::move(s));
  }
  return std::nullopt;
}

inline std::optional<Error> parse(const Json& body, LeaderboardRequest& out) {
  if (auto e = detail::requireObject(body)) return e;
  if (auto e = detail::readText(body, "statistic", out.statistic)) return e;
  if (out.statistic.empty() || out.statistic.size() > kMaxStatisticNameBytes)
    return badArgument("a statistic name is 1-64 bytes", "statistic");
  std::int64_t start = 0, count = 0;
  const Json* s = detail::member(body, "start");
  const Json* c = detail::member(body, "count");
  if (!s) return badArgument("start is missing", "start");
  if (!c) return badArgument("count is missing", "count");
  if (auto e = detail::readInt(*s, "start", 0, std::numeric_limits<std::int32_t>::max(), start)) return e;
  if (auto e = detail::readInt(*c, "count", kMinBoardCount, kMaxBoardCount, count)) return e;
  out.start = static_cast<int>(start);
  out.count = static_cast<int>(count);
  out.version.reset();
  if (const Json* v = detail::member(body, "version"); v && !v->is_null()) {
    std::int64_t version = 0;
    if (auto e = detail::readInt(*v, "version", 0, std::numeric_limits<std::int64_t>::max(), version)) return e;
    out.version = version;
  }
  return std::nullopt;
}

inline std::optional<Error> parse(const Json& body, ReplayRequest& out) {
  if (auto e = detail::requireObject(body)) return e;
  if (auto e = detail::readText(body, "statistic", out.statistic)) return e;
  if (out.statistic.empty() || out.statistic.size() > kMaxStatisticNameBytes)
    return badArgument("a statistic name is 1-64 bytes", "statistic");
  const Json* rank = detail::member(body, "rank");
  const Json* player = detail::member(body, "player");
  if (!rank == !player) return badArgument("ask by rank or by player, one of them", "rank");
  std::int64_t n = 0;
  if (rank) {
    if (auto e = detail::readInt(*rank, "rank", 1, std::numeric_limits<std::int32_t>::max(), n)) return e;
    out.rank = n;
  } else {
    if (auto e = detail::readInt(*player, "player", 1, std::numeric_limits<std::int64_t>::max(), n)) return e;
    out.player = n;
  }
  return std::nullopt;
}

inline std::optional<Error> parse(const Json& body, DisplayNameRequest& out) {
  if (auto e = detail::requireObject(body)) return e;
  if (auto e = detail::readText(body, "name", out.name)) return e;
  if (utf8Length(out.name) > kMaxDisplayNameChars) return badArgument("a display name is at most 32 characters", "name");
  if (hasControlCharacters(out.name)) return badArgument("a display name has no control characters", "name");
  return std::nullopt;
}

inline std::optional<Error> parse(const Json& body, UserDataUpdateRequest& out) {
  if (auto e = detail::requireObject(body)) return e;
  const Json* data = detail::member(body, "data");
  if (!data || !data->is_object()) return badArgument("data must be an object of texts", "data");
  if (data->size() > kMaxUserDataKeys) return badArgument("at most 100 keys", "data");
  out.data.clear();
  for (const auto& [key, value] : data->items()) {
    if (key.empty() || key.size() > kMaxUserDataKeyBytes) return badArgument("a key is 1-64 bytes", "data." + key.substr(0, 64));
    if (!value.is_string()) return badArgument("values must be texts", "data." + key);
    auto text = value.get<std::string>();
    if (text.size() > kMaxUserDataValueBytes) return badArgument("a value is at most 4096 bytes", "data." + key);
    out.data.emplace(key, std::move(text));
  }
  return std::nullopt;
}

// ---- Replies ------------------------------------------------------------------------------------------

struct LoginReply {
  std::string ticket;
  std::int64_t playerId = 0;
  bool created = false;
  std::int64_t expiresAt = 0;  // seconds since 1970, UTC
};

struct BoardEntry {
  std::int64_t rank = 0;  // 1-based
  std::optional<std::string> name;
  std::int32_t value = 0;
  std::int64_t player = 0;  // the player's id, for asking for the row's replay; 0 when not sent
};

// A value of an update that was not stored, and why (a code of `refusal`).
struct Refusal {
  std::string name;
  std::int32_t value = 0;
  std::string reason;
  std::string message;
};

struct StatisticsReply {
  std::map<std::string, std::int64_t> versions;  // the board version each stored value went to
  std::vector<Refusal> refused;
};

struct ReplayReply {
  std::string statistic;
  std::int64_t version = 0;
  BoardEntry entry;
  std::string replay;  // bytes
};

struct LeaderboardReply {
  std::string statistic;
  std::int64_t version = 0;
  std::optional<std::int64_t> nextReset;  // seconds since 1970 UTC; none for boards that never restart
  std::int64_t total = 0;                 // players on this version of the board
  std::vector<BoardEntry> entries;
  std::optional<BoardEntry> own;  // the asking player, when on the board
};

struct UserDataReply {
  std::map<std::string, std::string> data;
};

inline Json toJson(const Error& e) {
  return {{"error", e.code}, {"message", e.message}, {"details", e.details}};
}
inline Json toJson(const LoginReply& r) {
  return {{"ticket", r.ticket}, {"playerId", r.playerId}, {"created", r.created}, {"expiresAt", r.expiresAt}};
}
inline Json toJson(const BoardEntry& e) {
  return {{"rank", e.rank}, {"name", e.name ? Json(*e.name) : Json(nullptr)}, {"value", e.value}, {"player", e.player}};
}
inline Json toJson(const Refusal& r) {
  return {{"name", r.name}, {"value", r.value}, {"reason", r.reason}, {"message", r.message}};
}
inline Json toJson(const StatisticsReply& r) {
  Json refused = Json::array();
  for (const auto& f : r.refused) refused.push_back(toJson(f));
  return {{"versions", r.versions}, {"refused", std::move(refused)}};
}
inline Json toJson(const ReplayReply& r) {
  return {{"statistic", r.statistic}, {"version", r.version}, {"entry", toJson(r.entry)},
          {"replay", base64Encode(r.replay)}};
}
inline Json toJson(const LeaderboardReply& r) {
  Json entries = Json::array();
  for (const auto& e : r.entries) entries.push_back(toJson(e));
  return {{"statistic", r.statistic},
          {"version", r.version},
          {"nextReset", r.nextReset ? Json(*r.nextReset) : Json(nullptr)},
          {"total", r.total},
          {"entries", std::move(entries)},
          {"own", r.own ? toJson(*r.own) : Json(nullptr)}};
}
inline Json toJson(const UserDataReply& r) { return {{"data", r.data}}; }

// A member of the kind asked for, or the fallback when it is missing or of another kind: a reply from a
// faulty or hostile server must never throw.
template <class T>
T memberOr(const Json& j, const char* key, T fallback) {
  const auto it = j.find(key);
  if (it == j.end()) return fallback;
  if constexpr (std::is_same_v<T, std::string>) return it->is_string() ? it->template get<std::string>() : fallback;
  else if constexpr (std::is_same_v<T, bool>) return it->is_boolean() ? it->template get<bool>() : fallback;
  else return it->is_number_integer() ? it->template get<T>() : fallback;
}

// The client reads replies leniently about extra members and strictly about the ones it uses.
inline bool parseReply(const Json& j, Error& out) {
  if (!j.is_object() || !j.contains("error") || !j["error"].is_string()) return false;
  out.code = j["error"].get<std::string>();
  out.message = memberOr(j, "message", std::string());
  if (auto it = j.find("details"); it != j.end()) out.details = it->is_string() ? it->get<std::string>() : it->dump();
  return true;
}

inline bool parseReply(const Json& j, LoginReply& out) {
  if (!j.is_object() || !j.contains("ticket") || !j["ticket"].is_string()) return false;
  out.ticket = j["ticket"].get<std::string>();
  out.playerId = memberOr(j, "playerId", std::int64_t{0});
  out.created = memberOr(j, "created", false);
  out.expiresAt = memberOr(j, "expiresAt", std::int64_t{0});
  return true;
}

inline bool parseEntry(const Json& j, BoardEntry& out) {
  if (!j.is_object() || !j.contains("value") || !j["value"].is_number_integer()) return false;
  out.rank = memberOr(j, "rank", std::int64_t{0});
  out.value = j["value"].get<std::int32_t>();
  if (auto it = j.find("name"); it != j.end() && it->is_string()) out.name = it->get<std::string>();
  if (auto it = j.find("player"); it != j.end() && it->is_number_integer()) out.player = it->get<std::int64_t>();
  return true;
}

inline bool parseReply(const Json& j, StatisticsReply& out) {
  if (!j.is_object()) return false;
  if (auto it = j.find("versions"); it != j.end() && it->is_object())
    for (const auto& [k, v] : it->items())
      if (v.is_number_integer()) out.versions[k] = v.get<std::int64_t>();
  if (auto it = j.find("refused"); it != j.end() && it->is_array()) {
    for (const auto& f : *it) {
      if (!f.is_object() || !f.contains("name") || !f["name"].is_string()) return false;
      Refusal r;
      r.name = f["name"].get<std::string>();
      if (auto v = f.find("value"); v != f.end() && v->is_number_integer()) r.value = v->get<std::int32_t>();
      r.reason = memberOr(f, "reason", std::string());
      r.message = memberOr(f, "message", std::string());
      out.refused.push_back(std::move(r));
    }
  }
  return true;
}

inline bool parseReply(const Json& j, ReplayReply& out) {
  if (!j.is_object() || !j.contains("replay") || !j["replay"].is_string() || !j.contains("entry")) return false;
  if (!parseEntry(j["entry"], out.entry)) return false;
  auto bytes = base64Decode(j["replay"].get<std::string>());
  if (!bytes) return false;
  out.replay = std::move(*bytes);
  out.statistic = memberOr(j, "statistic", std::string());
  out.version = memberOr(j, "version", std::int64_t{0});
  return true;
}

inline bool parseReply(const Json& j, LeaderboardReply& out) {
  if (!j.is_object() || !j.contains("entries") || !j["entries"].is_array()) return false;
  out.statistic = memberOr(j, "statistic", std::string());
  out.version = memberOr(j, "version", std::int64_t{0});
  out.total = memberOr(j, "total", std::int64_t{0});
  if (auto it = j.find("nextReset"); it != j.end() && it->is_number_integer()) out.nextReset = it->get<std::int64_t>();
  for (const auto& e : j["entries"]) {
    BoardEntry entry;
    if (!parseEntry(e, entry)) return false;
    out.entries.push_back(std::move(entry));
  }
  if (auto it = j.find("own"); it != j.end() && it->is_object()) {
    BoardEntry own;
    if (parseEntry(*it, own)) out.own = std::move(own);
  }
  return true;
}

inline bool parseReply(const Json& j, UserDataReply& out) {
  if (!j.is_object() || !j.contains("data") || !j["data"].is_object()) return false;
  for (const auto& [k, v] : j["data"].items())
    if (v.is_string()) out.data.emplace(k, v.get<std::string>());
  return true;
}

}  // namespace mopo::backend
