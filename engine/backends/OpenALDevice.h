#pragma once
// Real output through OpenAL Soft. Voices are AL sources, reused from a pool; clips are uploaded
// once as 16-bit buffers on first play. Sources run in real time: game time does not slow them,
// only setPaused does. Only one OpenALDevice should exist at a time (OpenAL's current context is
// process-wide).
#include <AL/al.h>
#include <AL/alc.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/VoiceTable.h"

namespace mopo::audio {

class OpenALDevice final : public AudioDevice {
 public:
  // nullptr when there is no output device (the factory then falls back to the null device).
  static std::unique_ptr<OpenALDevice> openDefault();
  // A device that mixes only when asked, through renderLoopback; nullptr without ALC_SOFT_loopback.
  // Mixes into interleaved stereo float at kSampleRate.
  static std::unique_ptr<OpenALDevice> openLoopback();
  ~OpenALDevice() override;

  const char* backendName() const override { return "openal"; }
  void update(double gameTimeSeconds) override;

  VoiceId startVoice(const AudioClip& clip, const VoiceSettings& settings) override;
  void stopVoice(VoiceId id) override;
  void updateVoice(VoiceId id, const VoiceSettings& settings) override;
  bool isVoicePlaying(VoiceId id) const override;
  double voicePosition(VoiceId id) const override;
  std::size_t playingVoiceCount() const override;
  void preload(const AudioClip& clip) override;
  void forgetClip(const AudioClip& clip) override;

  // Loopback devices only: mixes `frames` stereo frames into `out` (2 * frames floats).
  bool renderLoopback(float* out, int frames);

 protected:
  void applyPaused(bool paused) override;
  void applyListenerEnabled(bool enabled) override;

 private:
  struct Voice {
    ALuint source = 0;
    const AudioClip* clip = nullptr;
    bool startOnResume = false;  // started while paused: stays AL_INITIAL until resumed
  };
  struct Buffer {
    ALuint name = 0;
    const float* data = nullptr;  // to notice a different clip reusing the same address
    std::size_t size = 0;
  };
  using Table = VoiceTable<Voice>;

  OpenALDevice(ALCdevice* device, ALCcontext* context, bool loopback);
  void makeCurrent() const;
  ALuint bufferFor(const AudioClip& clip);
  ALuint takeSource();
  void releaseVoice(Table::Slot& slot);
  void reclaimFinished();
  ALint sourceState(ALuint source) const;
  bool isSounding(const Table::Slot& slot) const;
  void checkError(const char* what) const;

  ALCdevice* device_;
  ALCcontext* context_;
  bool loopback_;
  Table voices_;
  std::vector<ALuint> idleSources_;
  std::unordered_map<const AudioClip*, Buffer> buffers_;
  mutable int errorsLogged_ = 0;
};

}  // namespace mopo::audio
