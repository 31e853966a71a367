#pragma once
// The game's sounds by name: fifteen effects and five music loops, all made in code. Scenes resolve a
// name to its clip once, as they are built.
#include <array>
#include <cstddef>
#include <string_view>

#include "engine/audio/AudioClip.h"
#include "engine/audio/ClipLibrary.h"

namespace mopo::sounds {

inline constexpr std::string_view kEngineTone = "engine";
inline constexpr std::string_view kWind = "wind";
inline constexpr std::string_view kCoin1 = "coin1";
inline constexpr std::string_view kCoin2 = "coin2";
inline constexpr std::string_view kCoin3 = "coin3";
inline constexpr std::string_view kMedalChime = "medal";
inline constexpr std::string_view kStomp = "stomp";
inline constexpr std::string_view kDrill = "drill";
inline constexpr std::string_view kCashRegister = "cash_register";
inline constexpr std::string_view kTurboBlowOff = "turbo_blowoff";
inline constexpr std::string_view kSirenNear = "siren_near";
inline constexpr std::string_view kSirenFar = "siren_far";
inline constexpr std::string_view kLandingThump = "landing_thump";
inline constexpr std::string_view kPacketBump = "packet_bump";
inline constexpr std::string_view kButtonClick = "button_click";
inline constexpr std::string_view kMusic1 = "music1";
inline constexpr std::string_view kMusic2 = "music2";
inline constexpr std::string_view kMusic3 = "music3";
inline constexpr std::string_view kMusic4 = "music4";
inline constexpr std::string_view kMusic5 = "music5";

inline constexpr std::size_t kEffectCount = 15;
inline constexpr std::size_t kMusicCount = 5;
// Every sound in the library's order: the effects, then the tunes.
inline constexpr std::array<std::string_view, kEffectCount + kMusicCount> kAll = {
    kEngineTone,   kWind,      kCoin1,        kCoin2,      kCoin3,       kMedalChime, kStomp,
    kDrill,        kCashRegister, kTurboBlowOff, kSirenNear, kSirenFar, kLandingThump, kPacketBump,
    kButtonClick,  kMusic1,    kMusic2,       kMusic3,     kMusic4,      kMusic5,
};

// A sound's place in kAll; kAll.size() for an unknown name.
constexpr std::size_t soundIndex(std::string_view name) {
  std::size_t i = 0;
  while (i < kAll.size() && kAll[i] != name) ++i;
  return i;
}

// The recipes of every sound, for the game's clip library.
audio::ClipSet gameClips();

// Builds one sound from its name; an empty clip for an unknown one. Pure and deterministic: the same
// name always gives the same samples.
audio::AudioClip synthesizeClip(std::string_view name);

// Every sound effect at once, in kAll's order, sharing work between related clips.
std::vector<audio::AudioClip> synthesizeEffects();

}  // namespace mopo::sounds
