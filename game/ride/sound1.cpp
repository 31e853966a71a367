/*
 * Plays the riding scene's one-shot sounds through the audio source on its own object. The public
 * requests differ only in the clip they pick and in whether they give way to a sound already
 * playing; playOnce() does the checks and the playing for them. The source is looked up at start
 * or at the first request, whichever comes first, and then kept in src_.
 */
#include "game/ride/sound1.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSourceComponent.h"
#include "engine/core/GameObject.h"

namespace mopo {

namespace {
// A field with no clip set reads as an empty string, so listing the fields never follows a null
// pointer.
Value clipName(const audio::AudioClip* clip) { return Value(clip ? clip->name : std::string()); }
}  // namespace

const TypeInfo& sound1::staticType() {
  static const TypeInfo t = TypeBuilder<sound1>("sound1")
                                .op("soitatuuli", &sound1::soitatuuli)
                                .op("soitaturbo", &sound1::soitaturbo)
                                .op("soitastomp", &sound1::soitastomp)
                                .op("soitacash", &sound1::soitacash)
                                .op("soitadrill", &sound1::soitadrill)
                                .op("soitamitalinvaihto", &sound1::soitamitalinvaihto)
                                .readonly("tuuliaani", [](const sound1& s) { return clipName(s.tuuliaani); })
                                .readonly("stompaani", [](const sound1& s) { return clipName(s.stompaani); })
                                .readonly("mitalivaihto", [](const sound1& s) { return clipName(s.mitalivaihto); })
                                .readonly("drill", [](const sound1& s) { return clipName(s.drill); })
                                .readonly("cash", [](const sound1& s) { return clipName(s.cash); })
                                .readonly("turbovislaus", [](const sound1& s) { return clipName(s.turbovislaus); })
                                .build();
  return t;
}

void sound1::start() { src_ = gameObject().getComponent<AudioSourceComponent>(); }

AudioSourceComponent* sound1::source() {
  // Other components may ask for a sound before this one has started.
  if (!src_) src_ = gameObject().getComponent<AudioSourceComponent>();
  return src_.get();
}

void sound1::playOnce(const audio::AudioClip* clip, bool waitForPlaying) {
  AudioSourceComponent* src = source();
  // A scene may leave a clip unset or have no audio source: the request then ends without a sound
  // or a message.
  if (!src || !clip) return;
  // A request that gives way is dropped, not queued, and the caller is not told. Both checks are
  // needed because the source's main sound and its one-shots are reported separately.
  if (waitForPlaying && (src->isPlaying() || src->isPlayingOneShot())) return;
  src->playOneShot(*clip);
}

void sound1::soitatuuli() { playOnce(tuuliaani, true); }
void sound1::soitaturbo() { playOnce(turbovislaus, false); }
void sound1::soitastomp() { playOnce(stompaani, true); }
void sound1::soitacash() { playOnce(cash, true); }
void sound1::soitadrill() { playOnce(drill, false); }
void sound1::soitamitalinvaihto() { playOnce(mitalivaihto, true); }

}  // namespace mopo
