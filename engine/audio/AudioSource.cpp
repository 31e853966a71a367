/*
 * Keeps the wanted clip, pitch, volume, loop and mute itself and turns them into voice settings,
 * so they can be set before anything plays. One voice carries the main clip; each one-shot has its
 * own, remembered with its volume scale. The device ignores stale voice ids, so voices are stopped
 * and updated without asking whether they still play. A moved-from source has no device and makes
 * no sound.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <utility>

namespace mopo::audio {

AudioSource::AudioSource(AudioDevice& device) : device_(&device) {}

AudioSource::~AudioSource() {
  if (device_) device_->stopVoice(voice_);
}

// The device and voice are taken, not copied; otherwise the other source's destructor would stop
// the voice now owned here.
AudioSource::AudioSource(AudioSource&& other) noexcept
    : device_(std::exchange(other.device_, nullptr)),
      clip_(other.clip_),
      pitch_(other.pitch_),
      volume_(other.volume_),
      loop_(other.loop_),
      mute_(other.mute_),
      voice_(std::exchange(other.voice_, VoiceId{})),
      oneShots_(std::move(other.oneShots_)) {}

AudioSource& AudioSource::operator=(AudioSource&& other) noexcept {
  if (this == &other) return *this;
  if (device_) device_->stopVoice(voice_);
  device_ = std::exchange(other.device_, nullptr);
  clip_ = other.clip_;
  pitch_ = other.pitch_;
  volume_ = other.volume_;
  loop_ = other.loop_;
  mute_ = other.mute_;
  voice_ = std::exchange(other.voice_, VoiceId{});
  // One-shots this source had before are let go without being stopped, as in the destructor.
  oneShots_ = std::move(other.oneShots_);
  return *this;
}

void AudioSource::setClip(const AudioClip* clip) {
  if (clip == clip_) return;
  if (device_) device_->stopVoice(voice_);
  voice_ = {};
  clip_ = clip;
}

// The drive step sets the engine's pitch every physics step; the device hears only of changes.
void AudioSource::setPitch(float pitch) {
  // Clamped before comparing, so asking for 20 when already at 10 sends nothing.
  const float p = sanitized(VoiceSettings{1.0f, pitch, false}).pitch;
  if (p == pitch_) return;
  pitch_ = p;
  applySettings();
}

void AudioSource::setVolume(float volume) {
  const float v = sanitized(VoiceSettings{volume, 1.0f, false}).gain;
  if (v == volume_) return;
  volume_ = v;
  applySettings();
}

void AudioSource::setLoop(bool loop) {
  loop_ = loop;
  // One-shots never loop, so only the main voice is updated.
  if (device_) device_->updateVoice(voice_, mainSettings());
}

void AudioSource::setMute(bool mute) {
  mute_ = mute;
  applySettings();
}

VoiceSettings AudioSource::mainSettings() const {
  return VoiceSettings{mute_ ? 0.0f : volume_, pitch_, loop_};
}

VoiceSettings AudioSource::oneShotSettings(float volumeScale) const {
  return VoiceSettings{mute_ ? 0.0f : volume_ * volumeScale, pitch_, false};
}

void AudioSource::applySettings() {
  if (!device_) return;
  device_->updateVoice(voice_, mainSettings());
  // Each shot's own scale is applied again: volume 0.5 with scale 0.4 gives gain 0.2.
  for (const OneShot& shot : oneShots_) device_->updateVoice(shot.voice, oneShotSettings(shot.volumeScale));
}

void AudioSource::play() {
  if (!device_) return;
  // Stopped first, since the old voice would otherwise play on with no handle to reach it.
  device_->stopVoice(voice_);
  voice_ = clip_ ? device_->startVoice(*clip_, mainSettings()) : VoiceId{};
}

void AudioSource::playOneShot(const AudioClip& clip, float volumeScale) {
  if (!device_) return;
  dropFinishedOneShots();
  const float scale = sanitized(VoiceSettings{volumeScale, 1.0f, false}).gain;
  const VoiceId voice = device_->startVoice(clip, oneShotSettings(scale));
  if (voice.valid()) oneShots_.push_back({voice, scale});
}

void AudioSource::stop() {
  if (!device_) return;
  device_->stopVoice(voice_);
  voice_ = {};
  for (const OneShot& shot : oneShots_) device_->stopVoice(shot.voice);
  oneShots_.clear();
}

// Keeps the list from growing with every shot fired. The caller must have checked device_.
void AudioSource::dropFinishedOneShots() {
  std::erase_if(oneShots_, [&](const OneShot& shot) { return !device_->isVoicePlaying(shot.voice); });
}

bool AudioSource::isPlaying() const {
  return device_ && device_->isVoicePlaying(voice_);
}

bool AudioSource::isPlayingOneShot() const {
  return device_ && std::any_of(oneShots_.begin(), oneShots_.end(),
                                [&](const OneShot& shot) { return device_->isVoicePlaying(shot.voice); });
}

double AudioSource::time() const {
  return device_ ? device_->voicePosition(voice_) : 0.0;
}

}  // namespace mopo::audio
