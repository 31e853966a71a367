/*
 * Turns a clip id into sound by calling the matching effect recipe or, for the music ids, the tune
 * synthesizer. synthesizeEffects() goes through synthesizeClip() for nearly all its slots and
 * leaves the music ones as default clips.
 */
#include "engine/audio/ClipSynth.h"

#include "engine/audio/SoundEffects.h"
#include "engine/audio/Tunes.h"

namespace mopo::audio {

AudioClip synthesizeClip(ClipId id) {
  switch (id) {
    case ClipId::EngineTone:
      return effects::engineTone();
    case ClipId::Wind:
      return effects::wind();
    case ClipId::Coin1:
      return effects::coin1();
    case ClipId::Coin2:
      return effects::coin2();
    case ClipId::Coin3:
      return effects::coin3();
    case ClipId::MedalChime:
      return effects::medalChime();
    case ClipId::Stomp:
      return effects::stomp();
    case ClipId::Drill:
      return effects::drill();
    case ClipId::CashRegister:
      return effects::cashRegister();
    case ClipId::TurboBlowOff:
      return effects::turboBlowOff();
    case ClipId::SirenNear:
      return effects::sirenNear();
    case ClipId::SirenFar:
      return effects::sirenFar();
    case ClipId::LandingThump:
      return effects::landingThump();
    case ClipId::PacketBump:
      return effects::packetBump();
    case ClipId::ButtonClick:
      return effects::buttonClick();
    case ClipId::Music1:
    case ClipId::Music2:
    case ClipId::Music3:
    case ClipId::Music4:
    case ClipId::Music5:
      // Relies on the music ids being consecutive: Music3 is 17 and Music1 is 15, so it asks for
      // tune 2.
      return synthesizeMusic(clipIndex(id) - clipIndex(ClipId::Music1));
    case ClipId::Count:
      break;
  }
  return {};
}

std::array<AudioClip, kClipCount> synthesizeEffects() {
  std::array<AudioClip, kClipCount> clips;
  for (ClipId id : allClipIds()) {
    if (!isMusic(id) && id != ClipId::SirenFar) clips[clipIndex(id)] = synthesizeClip(id);
  }
  // Has to follow the loop: it works from the near siren stored there, which is still an empty
  // clip before that.
  clips[clipIndex(ClipId::SirenFar)] = effects::sirenFar(clips[clipIndex(ClipId::SirenNear)]);
  return clips;
}

}  // namespace mopo::audio
