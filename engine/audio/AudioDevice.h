#pragma once
// Where sound goes. A device plays "voices" (one clip each) for AudioSource; two back-ends share
// this contract: OpenAL for real output and a silent null device that keeps the same state, so
// tests and headless runs can check what would be heard. Use a device from one thread only.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/audio/AudioClip.h"

namespace mopo::audio {

inline constexpr float kMinPitch = 0.01f;
inline constexpr float kMaxPitch = 10.0f;  // OpenAL Soft plays far higher; the game needs up to 3
inline constexpr std::size_t kMaxVoices = 64;

// How a voice plays. The source folds its volume and mute into gain.
struct VoiceSettings {
  float gain = 1.0f;   // 0 .. 1
  float pitch = 1.0f;  // playback speed, kMinPitch .. kMaxPitch
  bool loop = false;
};

// Handle to a voice. Handles of finished or stolen voices go stale and are then harmless:
// they report "not playing" and ignore changes.
struct VoiceId {
  std::uint32_t slot = 0;
  std::uint32_t generation = 0;  // 0 = no voice
  bool valid() const { return generation != 0; }
  bool operator==(const VoiceId&) const = default;
};

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  AudioDevice() = default;
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  virtual const char* backendName() const = 0;

  // Once per frame with the game clock, which stands still while the game's time scale is 0.
  // The null device advances its voices by game time; OpenAL plays in real time and only
  // tidies up finished voices here.
  virtual void update(double gameTimeSeconds) = 0;

  // Holds every voice where it is (game paused, app in background); voices started while
  // paused begin when play resumes.
  void setPaused(bool paused);
  bool isPaused() const { return paused_; }

  // With the listener off nothing is heard, but every voice keeps playing and keeps its state.
  void setListenerEnabled(bool enabled);
  bool isListenerEnabled() const { return listenerEnabled_; }

  // Starts `clip` from its beginning. The clip must outlive the voice (and, on OpenAL, the device
  // or a call to forgetClip). With all kMaxVoices busy, the oldest non-looping voice is taken
  // over (the oldest voice if all loop). Returns an invalid id for an empty clip.
  virtual VoiceId startVoice(const AudioClip& clip, const VoiceSettings& settings) = 0;
  virtual void stopVoice(VoiceId id) = 0;
  // Applies live to a playing voice: pitch, gain and looping.
  virtual void updateVoice(VoiceId id, const VoiceSettings& settings) = 0;
  virtual bool isVoicePlaying(VoiceId id) const = 0;
  // Seconds into the clip; 0 once the voice is not playing.
  virtual double voicePosition(VoiceId id) const = 0;
  virtual std::size_t playingVoiceCount() const = 0;

  // Gets a clip ready to play (OpenAL uploads it), so a long clip's first play does not hitch.
  virtual void preload(const AudioClip& clip) = 0;
  // Stops voices playing `clip` and drops anything the device holds for it (OpenAL buffers).
  virtual void forgetClip(const AudioClip& clip) = 0;

 protected:
  virtual void applyPaused(bool paused) = 0;
  virtual void applyListenerEnabled(bool enabled) = 0;

 private:
  bool paused_ = false;
  bool listenerEnabled_ = true;
};

enum class AudioBackend {
  Default,   // OpenAL on the default output; silent null device if that cannot be opened
  Headless,  // always the null device
};

// Logs one info line when it ends up with the null device.
std::unique_ptr<AudioDevice> createAudioDevice(AudioBackend backend = AudioBackend::Default);

// Clamps what a caller asks for into what every back-end plays.
VoiceSettings sanitized(VoiceSettings settings);

}  // namespace mopo::audio
