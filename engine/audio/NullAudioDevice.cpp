/*
 * Simulates playback without making a sound: each voice is a clip pointer, its settings and a
 * position in seconds. startVoice() claims a slot in the voice table, and update() moves the
 * active voices forward by the game time since the last call, wrapping looped ones and freeing
 * finished ones. Positions therefore stand still unless update() is called.
 */
#include "engine/audio/NullAudioDevice.h"

#include <cmath>

namespace mopo::audio {

NullAudioDevice::NullAudioDevice() : voices_(kMaxVoices) {}

void NullAudioDevice::update(double gameTimeSeconds) {
  // The first call only sets the clock; a clock that jumps back (scene restart) just resyncs.
  const double elapsed = lastGameTime_ ? gameTimeSeconds - *lastGameTime_ : 0.0;
  // Stored before the pause check, so time spent paused is not made up on resuming.
  lastGameTime_ = gameTimeSeconds;
  if (elapsed <= 0.0 || isPaused()) return;
  voices_.forEachActive([&](Table::Slot& slot) { advance(slot, elapsed); });
}

void NullAudioDevice::advance(Table::Slot& slot, double seconds) {
  Voice& voice = slot.payload;
  const double length = voice.clip->lengthSeconds();
  voice.position += seconds * voice.settings.pitch;
  if (voice.position < length) return;
  if (voice.settings.loop) {
    // With a 2 s clip at pitch 2, a voice at 1.9 s that advances 0.3 s reaches 2.5 s and wraps to
    // 0.5 s.
    voice.position = std::fmod(voice.position, length);
  } else {
    voices_.release(slot);
  }
}

VoiceId NullAudioDevice::startVoice(const AudioClip& clip, const VoiceSettings& settings) {
  clip.waitUntilMade();
  if (clip.empty()) return {};
  const VoiceSettings clean = sanitized(settings);
  const VoiceId id = voices_.acquire(clean.loop, [](Table::Slot&) {});
  // The voice keeps the clip's address, so the clip must stay alive until the voice ends or
  // forgetClip() drops it.
  voices_.find(id)->payload = Voice{&clip, clean, 0.0};
  return id;
}

void NullAudioDevice::stopVoice(VoiceId id) {
  if (auto* slot = voices_.find(id)) voices_.release(*slot);
}

void NullAudioDevice::updateVoice(VoiceId id, const VoiceSettings& settings) {
  if (auto* slot = voices_.find(id)) {
    slot->payload.settings = sanitized(settings);
    // The table reads its own loop flag when choosing a voice to replace, so it must follow the
    // settings.
    slot->loop = slot->payload.settings.loop;
  }
}

bool NullAudioDevice::isVoicePlaying(VoiceId id) const {
  return voices_.find(id) != nullptr;
}

double NullAudioDevice::voicePosition(VoiceId id) const {
  const auto* slot = voices_.find(id);
  return slot ? slot->payload.position : 0.0;
}

std::size_t NullAudioDevice::playingVoiceCount() const {
  return voices_.activeCount();
}

float NullAudioDevice::audibleGain() const {
  if (!isListenerEnabled() || isPaused()) return 0.0f;
  float gain = 0.0f;
  voices_.forEachActive([&](const Table::Slot& slot) { gain += slot.payload.settings.gain; });
  return gain;
}

void NullAudioDevice::forgetClip(const AudioClip& clip) {
  voices_.forEachActive([&](Table::Slot& slot) {
    if (slot.payload.clip == &clip) voices_.release(slot);
  });
}

}  // namespace mopo::audio
