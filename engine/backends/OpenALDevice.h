#pragma once
// Real output through OpenAL Soft. Voices are AL sources, reused from a pool; clips are uploaded
// once as 16-bit buffers on first play. Sources run in real time: game time does not slow them,
// only setPaused does. Only one OpenALDevice should exist at a time (OpenAL's current context is
// process-wide).
#include <AL/al.h>
#include <AL/alc.h>

#include <array>
#include <cstdint>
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
  // A streamed clip plays from a few short buffers queued on its source, refilled in update().
  static constexpr std::size_t kStreamBlocks = 4;
  static constexpr std::size_t kStreamBlockFrames = kSampleRate / 2;
  struct Stream {
    std::array<ALuint, kStreamBlocks> blocks{};
    std::array<std::size_t, kStreamBlocks> frames{};  // per block, in queue order from `oldest`
    std::size_t oldest = 0;      // ring index of the block playing now
    std::size_t queued = 0;
    std::size_t playedFrom = 0;  // frame (counted over every pass) where the oldest queued block starts
    std::size_t nextFrame = 0;   // next frame to make
    bool loop = false;
  };
  struct Voice {
    ALuint source = 0;
    const AudioClip* clip = nullptr;
    bool startOnResume = false;  // started while paused: stays AL_INITIAL until resumed
    std::unique_ptr<Stream> stream;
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
  void startStream(Voice& voice, bool loop);
  bool queueBlock(Voice& voice, ALuint block);
  void refillStream(Voice& voice);
  void dropStream(Voice& voice);
  ALint sourceState(ALuint source) const;
  bool isSounding(const Table::Slot& slot) const;
  void checkError(const char* what) const;

  ALCdevice* device_;
  ALCcontext* context_;
  bool loopback_;
  Table voices_;
  std::vector<ALuint> idleSources_;
  std::unordered_map<const AudioClip*, Buffer> buffers_;
  std::vector<float> streamFloats_;  // one block being made
  std::vector<std::int16_t> streamPcm_;
  mutable int errorsLogged_ = 0;
};

}  // namespace mopo::audio
