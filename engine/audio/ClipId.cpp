/*
 * Translates clip ids to text names and back through one table indexed by the id's number.
 */
#include "engine/audio/ClipId.h"

namespace mopo::audio {
namespace {

// The order must follow ClipId, since position is the only link: Coin1 is 2 and so reads "coin1".
// A missing entry would still compile and leave an empty name at the end.
constexpr std::array<std::string_view, kClipCount> kNames = {
    "engine",     "wind",      "coin1",         "coin2",         "coin3",
    "medal",      "stomp",     "drill",         "cash_register", "turbo_blowoff",
    "siren_near", "siren_far", "landing_thump", "packet_bump",   "button_click",
    "music1",     "music2",    "music3",        "music4",        "music5",
};

}  // namespace

std::string_view clipName(ClipId id) {
  const auto index = clipIndex(id);
  // ClipId::Count is 20, one past the table, and gives "?".
  return index < kClipCount ? kNames[index] : std::string_view("?");
}

std::optional<ClipId> clipIdFromName(std::string_view name) {
  for (std::size_t i = 0; i < kClipCount; ++i) {
    if (kNames[i] == name) return static_cast<ClipId>(i);
  }
  return std::nullopt;
}

std::array<ClipId, kClipCount> allClipIds() {
  std::array<ClipId, kClipCount> ids{};
  for (std::size_t i = 0; i < kClipCount; ++i) ids[i] = static_cast<ClipId>(i);
  return ids;
}

}  // namespace mopo::audio
