#pragma once
// Owns every clip of the game. Sound effects are made in the constructor (a few tens of ms);
// the music loops take longer, so one worker thread makes them in the background. Asking for a
// tune that is not ready yet makes it right there (or waits for the worker already on it).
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

  std::array<AudioClip, kClipCount> effects_;  // the music slots stay empty
  // Deferred futures: whichever thread waits first runs the synthesis, the others wait for it.
  std::array<std::shared_future<AudioClip>, kMusicCount> music_;
  void joinWorkers();

  std::atomic<bool> stopping_{false};
  std::vector<std::thread> workers_;  // one per tune, so they are made side by side
};

}  // namespace mopo::audio
