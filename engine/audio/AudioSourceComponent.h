#pragma once
// An audio source on a scene object ("AudioSource" by name), and the scene's listener switch.
// Both find the engine's audio device among its services; with none, they keep state and stay silent.
#include <memory>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"

namespace mopo {

class AudioSourceComponent : public Component {
  MOPO_COMPONENT(AudioSourceComponent)
 public:
  AudioSourceComponent() = default;

  void setClip(const audio::AudioClip* clip);
  const audio::AudioClip* clip() const { return clip_; }
  void setPitch(float pitch);
  float pitch() const { return pitch_; }
  void setVolume(float volume);
  float volume() const { return volume_; }
  void setLoop(bool loop);
  bool loop() const { return loop_; }
  void setMute(bool mute);
  bool mute() const { return mute_; }

  void play();
  void playOneShot(const audio::AudioClip& clip, float volumeScale = 1.f);
  void stop();
  bool isPlaying() const;
  // True while a clip started with playOneShot is still sounding (isPlaying covers only the main clip).
  bool isPlayingOneShot() const;
  // Seconds into the main clip; 0 when it is not playing.
  double playbackTime() const;

  bool playOnStart = false;

  void start() override;
  void onDestroy() override;

 private:
  audio::AudioSource* source();

  std::unique_ptr<audio::AudioSource> source_;
  const audio::AudioClip* clip_ = nullptr;
  float pitch_ = 1.f;
  float volume_ = 1.f;
  bool loop_ = false;
  bool mute_ = false;
};

// Switching it off silences everything without changing any source's state.
class AudioListener : public Component {
  MOPO_COMPONENT(AudioListener)
 public:
  void setListening(bool on);
  bool listening() const { return listening_; }
  void onDestroy() override;

 private:
  bool listening_ = true;
};

}  // namespace mopo
