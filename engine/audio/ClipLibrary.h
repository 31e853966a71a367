#pragma once
// Owns every clip of the game, made in code. In the background mode worker threads make them while
// the game starts: the sound effects together (a few tens of ms), each music loop on its own. Asking
// for a clip that is not ready yet makes it right there, or waits for the worker already on it.
#include <array>
#include <atomic>
#include <future>
#include <vector>
#include <thread>

#include "engine/audio/AudioClip.h"
#include "engine/audio/ClipId.h"

namespace mopo::audio {

enum class MusicSynthesis {
  Background,  // worker threads make the tunes side by side, one each
  OnFirstUse,  // a tune is made on the calling thread the first time it is asked for
};

class ClipLibrary {
 public:
  explicit ClipLibrary(MusicSynthesis music = MusicSynthesis::Background);
  ~ClipLibrary();  // lets the worker finish the tune it is on, then stops it
  ClipLibrary(const ClipLibrary&) = delete;
  ClipLibrary& operator=(const ClipLibrary&) = delete;

  // The reference stays valid for the library's lifetime. Safe to call from any thread.
  const AudioClip& clip(ClipId id) const;
  bool isReady(ClipId id) const;

 private:
  const std::shared_future<AudioClip>& tune(ClipId id) const;

  using Effects = std::array<AudioClip, kClipCount>;  // the music slots stay empty
  const Effects& effects() const { return effects_.get(); }

  std::shared_future<Effects> effects_;
  // Deferred futures: whichever thread waits first runs the synthesis, the others wait for it.
  std::array<std::shared_future<AudioClip>, kMusicCount> music_;
  void joinWorkers();

  std::atomic<bool> stopping_{false};
  std::vector<std::thread> workers_;  // one per tune, so they are made side by side
};

}  // namespace mopo::audio
