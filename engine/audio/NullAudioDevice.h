#pragma once
// The silent back-end: voices run on game time, so tests and headless runs see what would play.
#include <optional>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/VoiceTable.h"

namespace mopo::audio {

class NullAudioDevice final : public AudioDevice {
 public:
  NullAudioDevice();

  const char* backendName() const override { return "null"; }
  void update(double gameTimeSeconds) override;

  VoiceId startVoice(const AudioClip& clip, const VoiceSettings& settings) override;
  void stopVoice(VoiceId id) override;
  void updateVoice(VoiceId id, const VoiceSettings& settings) override;
  bool isVoicePlaying(VoiceId id) const override;
  double voicePosition(VoiceId id) const override;
  std::size_t playingVoiceCount() const override;
  void preload(const AudioClip&) override {}
  void forgetClip(const AudioClip& clip) override;

  // What would be heard: the summed gain of the playing voices, 0 with the listener off or paused.
  float audibleGain() const;

 protected:
  void applyPaused(bool) override {}
  void applyListenerEnabled(bool) override {}

 private:
  struct Voice {
    const AudioClip* clip = nullptr;
    VoiceSettings settings;
    double position = 0.0;  // seconds into the clip
  };
  using Table = VoiceTable<Voice>;

  void advance(Table::Slot& slot, double seconds);

  Table voices_;
  std::optional<double> lastGameTime_;
};

}  // namespace mopo::audio
