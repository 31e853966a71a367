/*
 * Holds what the devices share: setters that pass only real changes on to the back-end, the
 * clamping of voice settings, and the choice of device.
 */
#include "engine/audio/AudioDevice.h"

#include <algorithm>

#include "engine/audio/NullAudioDevice.h"
#include "engine/backends/OpenALDevice.h"
#include "engine/core/Log.h"

namespace mopo::audio {

void AudioDevice::setPaused(bool paused) {
  if (paused_ == paused) return;
  paused_ = paused;
  applyPaused(paused);
}

void AudioDevice::setListenerEnabled(bool enabled) {
  if (listenerEnabled_ == enabled) return;
  listenerEnabled_ = enabled;
  applyListenerEnabled(enabled);
}

VoiceSettings sanitized(VoiceSettings settings) {
  // Written so NaN falls to the safe end.
  settings.gain = settings.gain > 0.0f ? std::min(settings.gain, 1.0f) : 0.0f;
  // A pitch of 25 becomes 10, and 0 or a negative pitch becomes 0.01, so playback speed stays
  // above zero.
  settings.pitch = settings.pitch > kMinPitch ? std::min(settings.pitch, kMaxPitch) : kMinPitch;
  return settings;
}

std::unique_ptr<AudioDevice> createAudioDevice(AudioBackend backend) {
  if (backend == AudioBackend::Headless) {
    log::info("audio: headless, using the silent null device");
    return std::make_unique<NullAudioDevice>();
  }
  // A null result falls through to the silent device, so the caller gets a device either way.
  if (auto device = OpenALDevice::openDefault()) return device;
  log::info("audio: no sound device could be opened, using the silent null device");
  return std::make_unique<NullAudioDevice>();
}

}  // namespace mopo::audio
