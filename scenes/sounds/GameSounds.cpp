/*
 * Turns sound names into clips, one at a time or as a whole set. One table pairs each effect name
 * with its recipe, and names past the effects go to synthesizeMusic. gameClips hands over names
 * and makers without running them.
 */
#include "scenes/sounds/GameSounds.h"

#include <string>

#include "scenes/sounds/SoundEffects.h"
#include "scenes/sounds/Tunes.h"

namespace mopo::sounds {
namespace {

using audio::AudioClip;

struct Recipe {
  std::string_view name;
  AudioClip (*make)();
};

// Rows keep kAll's order: synthesizeEffects fills its slots by row but finds the two sirens
// through soundIndex.
constexpr std::array<Recipe, kEffectCount> kEffects = {{
    {kEngineTone, effects::engineTone},
    {kWind, effects::wind},
    {kCoin1, effects::coin1},
    {kCoin2, effects::coin2},
    {kCoin3, effects::coin3},
    {kMedalChime, effects::medalChime},
    {kStomp, effects::stomp},
    {kDrill, effects::drill},
    {kCashRegister, effects::cashRegister},
    {kTurboBlowOff, effects::turboBlowOff},
    {kSirenNear, effects::sirenNear},
    {kSirenFar, [] { return effects::sirenFar(); }},
    {kLandingThump, effects::landingThump},
    {kPacketBump, effects::packetBump},
    {kButtonClick, effects::buttonClick},
}};

}  // namespace

AudioClip synthesizeClip(std::string_view name) {
  for (const Recipe& r : kEffects)
    if (r.name == name) return r.make();
  const std::size_t i = soundIndex(name);
  // "music1" has index 15 and gives tune 0. An unknown name gives 20, which synthesizeMusic would
  // wrap round to tune 0 if the upper bound were dropped.
  if (i >= kEffectCount && i < kAll.size()) return synthesizeMusic(i - kEffectCount);
  return {};
}

std::vector<AudioClip> synthesizeEffects() {
  std::vector<AudioClip> clips(kEffectCount);
  for (std::size_t i = 0; i < kEffectCount; ++i)
    if (kEffects[i].name != kSirenFar) clips[i] = kEffects[i].make();
  // Done after the loop because it needs the finished near siren; the table's own recipe would
  // synthesize that one again.
  clips[soundIndex(kSirenFar)] = effects::sirenFar(clips[soundIndex(kSirenNear)]);
  return clips;
}

audio::ClipSet gameClips() {
  audio::ClipSet set;
  for (const Recipe& r : kEffects) set.effectNames.emplace_back(r.name);
  set.makeEffects = synthesizeEffects;
  for (std::size_t i = 0; i < kMusicCount; ++i)
    set.tunes.push_back({std::string(kAll[kEffectCount + i]), [i] { return synthesizeMusic(i); }});
  return set;
}

}  // namespace mopo::sounds
