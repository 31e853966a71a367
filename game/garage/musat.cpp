/*
 * Plays the scene's music and carries a rotation of four tunes from one scene start to the next.
 * The profile holds the index of the next tune, which start reads, plays and moves on by one.
 * While the mute flag is set, start leaves both the source and the rotation alone. stopplay and
 * continueplay act on the same source without touching the rotation.
 */
#include "game/garage/musat.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSourceComponent.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/profile/ProfileKeys.h"
#include "game/profile/ProfileStore.h"

namespace mopo {

namespace {
// A tune that is not set reads as an empty string.
Value clipName(const audio::AudioClip* clip) { return Value(clip ? clip->name : std::string()); }
}  // namespace

const TypeInfo& musat::staticType() {
  static const TypeInfo t = TypeBuilder<musat>("musat")
                                .op("stopplay", &musat::stopplay)
                                .op("continueplay", &musat::continueplay)
                                .readonly("musa1", [](const musat& m) { return clipName(m.musa1); })
                                .readonly("musa2", [](const musat& m) { return clipName(m.musa2); })
                                .readonly("musa3", [](const musat& m) { return clipName(m.musa3); })
                                .readonly("musa4", [](const musat& m) { return clipName(m.musa4); })
                                .field("musanumero", &musat::musanumero)
                                .build();
  return t;
}

// Can return null, so callers check it. A source that was not found is looked up again on the next
// call.
AudioSourceComponent* musat::source() {
  // The toggle may ask before this component has started.
  if (!src_) src_ = gameObject().getComponent<AudioSourceComponent>();
  return src_.get();
}

void musat::start() {
  AudioSourceComponent* src = source();
  if (!src) log::warning("musat on " + gameObject().name() + " has no audio source");
  auto* profile = engine().services().get<ProfileStore>();
  if (!profile) return;

  // 1. Music off: nothing is chosen.
  if (profile->getInt(keys::ismuted) != 0) return;

  // 2. The very first start plays the scene's own clip.
  if (!profile->hasKey(keys::musa)) {
    // Tune 2 is stored as the next one, since this start uses the clip already on the source.
    profile->setInt(keys::musa, 2);
    if (src) src->play();
    return;
  }

  // 3. Then the rotation.
  int b = profile->getInt(keys::musa);
  // The stored index runs up to 4, which wraps to 0 here. Starting from 2, successive starts play
  // musa2, musa3, musa4 and musa1, storing 3, 4, 1 and 2.
  if (b > 3) b = 0;
  musanumero = b;
  profile->setInt(keys::musa, b + 1);
  const audio::AudioClip* tune = b == 1 ? musa1 : b == 2 ? musa2 : b == 3 ? musa3 : musa4;
  if (src) {
    src->setClip(tune);
    src->play();
  }
}

void musat::stopplay() {
  if (AudioSourceComponent* src = source()) src->stop();
}

// If start returned early because of the mute flag, it set no clip, so the source plays the one it
// already has.
void musat::continueplay() {
  if (AudioSourceComponent* src = source()) src->play();
}

}  // namespace mopo
