#pragma once
// Something that makes sound: one clip with its pitch, volume, loop and mute, plus any number of
// overlapping one-shots. A plain object owned by whoever needs it; it must not outlive its device,
// and its clips must outlive it.
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"

namespace mopo::audio {

class AudioSource {
 public:
  explicit AudioSource(AudioDevice& device);
  // Stops the clip; one-shots still ringing are left to finish.
  ~AudioSource();
  AudioSource(AudioSource&& other) noexcept;
  AudioSource& operator=(AudioSource&& other) noexcept;
  AudioSource(const AudioSource&) = delete;
  AudioSource& operator=(const AudioSource&) = delete;

  // Changing the clip stops the old one; nullptr clears it.
  void setClip(const AudioClip* clip);
  const AudioClip* clip() const { return clip_; }

  // Live on whatever is playing, one-shots included. Pitch is clamped to kMinPitch..kMaxPitch,
  // volume to 0..1.
  void setPitch(float pitch);
  float pitch() const { return pitch_; }
  void setVolume(float volume);
  float volume() const { return volume_; }
  void setLoop(bool loop);
  bool loop() const { return loop_; }
  // Silences the source without touching its state: a muted clip keeps playing and advancing.
  void setMute(bool mute);
  bool isMuted() const { return mute_; }

  // Plays the clip from its beginning, restarting it if it was playing.
  void play();
  // Plays `clip` once on top of everything else, at volume * volumeScale. The source's own clip
  // is neither changed nor stopped.
  void playOneShot(const AudioClip& clip, float volumeScale = 1.0f);
  // Stops the clip and this source's one-shots.
  void stop();

  // Whether the source's own clip is playing (one-shots are not counted).
  bool isPlaying() const;
  bool isPlayingOneShot() const;
  // Seconds into the clip; 0 when not playing.
  double time() const;

 private:
  struct OneShot {
    VoiceId voice;
    float volumeScale;
  };
  VoiceSettings mainSettings() const;
  VoiceSettings oneShotSettings(float volumeScale) const;
  void applySettings();
  void dropFinishedOneShots();

  AudioDevice* device_;
  const AudioClip* clip_ = nullptr;
  float pitch_ = 1.0f;
  float volume_ = 1.0f;
  bool loop_ = false;
  bool mute_ = false;
  VoiceId voice_;
  std::vector<OneShot> oneShots_;
};

}  // namespace mopo::audio
