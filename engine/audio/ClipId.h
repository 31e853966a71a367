#pragma once
// Every sound the game uses, by a stable id; names are for scene files, logs and WAV dumps.
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace mopo::audio {

enum class ClipId {
  EngineTone,
  Wind,
  Coin1,
  Coin2,
  Coin3,
  MedalChime,
  Stomp,
  Drill,
  CashRegister,
  TurboBlowOff,
  SirenNear,
  SirenFar,
  LandingThump,
  PacketBump,
  ButtonClick,
  Music1,
  Music2,
  Music3,
  Music4,
  Music5,
  Count
};

inline constexpr std::size_t kClipCount = static_cast<std::size_t>(ClipId::Count);
inline constexpr std::size_t kMusicCount = 5;

constexpr std::size_t clipIndex(ClipId id) {
  return static_cast<std::size_t>(id);
}
constexpr bool isMusic(ClipId id) {
  return id >= ClipId::Music1 && id <= ClipId::Music5;
}
constexpr ClipId musicClip(std::size_t tune) {
  return static_cast<ClipId>(clipIndex(ClipId::Music1) + tune);
}

std::string_view clipName(ClipId id);
// For loading scene data; not meant for per-frame use.
std::optional<ClipId> clipIdFromName(std::string_view name);

// All ids in order, handy for loops over the whole set.
std::array<ClipId, kClipCount> allClipIds();

}  // namespace mopo::audio
