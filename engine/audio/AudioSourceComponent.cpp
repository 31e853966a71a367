/*
 * Puts an audio source and the listener switch into the scene as components. The component's
 * fields are the lasting copy of the settings; the real source is made when something is first
 * played, using the device found in the engine's services, and the setters then keep it in step.
 * Without a device, playing does nothing, and the next attempt looks for one again.
 */
#include "engine/audio/AudioSourceComponent.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace mopo {

const TypeInfo& AudioSourceComponent::staticType() {
  static const TypeInfo t = TypeBuilder<AudioSourceComponent>("AudioSource")
                                .op("Play", &AudioSourceComponent::play)
                                .op("Stop", &AudioSourceComponent::stop)
                                .field("pitch", &AudioSourceComponent::pitch_)
                                .field("volume", &AudioSourceComponent::volume_)
                                .field("loop", &AudioSourceComponent::loop_)
                                .field("mute", &AudioSourceComponent::mute_)
                                .readonly("isPlaying", [](const AudioSourceComponent& a) { return Value{a.isPlaying()}; })
                                .readonly("clip", [](const AudioSourceComponent& a) -> Value {
                                  // A component without a clip reports an empty name.
                                  return Value{a.clip_ ? a.clip_->name : std::string()};
                                })
                                .build();
  return t;
}

audio::AudioSource* AudioSourceComponent::source() {
  if (!source_) {
    auto* device = engine().services().get<audio::AudioDevice>();
    if (!device) return nullptr;
    source_ = std::make_unique<audio::AudioSource>(*device);
    // Hands over whatever was set while there was no source; a setting added to the component must
    // be passed on here as well as in its setter.
    source_->setClip(clip_);
    source_->setPitch(pitch_);
    source_->setVolume(volume_);
    source_->setLoop(loop_);
    source_->setMute(mute_);
  }
  return source_.get();
}

void AudioSourceComponent::start() {
  if (playOnStart) play();
}

// Destroying the source stops its clip but lets one-shots ring out.
void AudioSourceComponent::onDestroy() { source_.reset(); }

void AudioSourceComponent::setClip(const audio::AudioClip* clip) {
  clip_ = clip;
  if (source_) source_->setClip(clip);
}

void AudioSourceComponent::setPitch(float pitch) {
  // The field keeps the value as asked while the source clamps its own: after setPitch(20) the
  // field holds 20 and the source plays at 10.
  pitch_ = pitch;
  if (source_) source_->setPitch(pitch);
}

void AudioSourceComponent::setVolume(float volume) {
  volume_ = volume;
  if (source_) source_->setVolume(volume);
}

void AudioSourceComponent::setLoop(bool loop) {
  loop_ = loop;
  if (source_) source_->setLoop(loop);
}

void AudioSourceComponent::setMute(bool mute) {
  mute_ = mute;
  if (source_) source_->setMute(mute);
}

void AudioSourceComponent::play() {
  if (audio::AudioSource* s = source()) s->play();
}

void AudioSourceComponent::playOneShot(const audio::AudioClip& clip, float volumeScale) {
  if (audio::AudioSource* s = source()) s->playOneShot(clip, volumeScale);
}

// Does not create a source as play() does: without one, this component has nothing sounding.
void AudioSourceComponent::stop() {
  if (source_) source_->stop();
}

bool AudioSourceComponent::isPlaying() const { return source_ && source_->isPlaying(); }

bool AudioSourceComponent::isPlayingOneShot() const { return source_ && source_->isPlayingOneShot(); }

double AudioSourceComponent::playbackTime() const { return source_ ? source_->time() : 0.0; }

const TypeInfo& AudioListener::staticType() {
  static const TypeInfo t = TypeBuilder<AudioListener>("AudioListener").field("listening", &AudioListener::listening_).build();
  return t;
}

void AudioListener::setListening(bool on) {
  listening_ = on;
  // The switch belongs to the device, so it silences every source on it. Without a device only the
  // flag changes.
  if (auto* device = engine().services().get<audio::AudioDevice>()) device->setListenerEnabled(on);
}

void AudioListener::onDestroy() {
  // A scene change must not leave the game silent.
  if (!listening_) setListening(true);
}

}  // namespace mopo
