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
  Background,  // worker threads make the effects and the tunes while the game starts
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
  // The same clip without waiting for a tune to be made: only its name is sure to be there; the
  // devices wait for the sound when it is first played. For scenes that hand tunes around.
  const AudioClip& handle(ClipId id) const;
  bool isReady(ClipId id) const;

 private:
  const AudioClip& tune(ClipId id) const;

  using Effects = std::array<AudioClip, kClipCount>;  // the music slots stay empty
  const Effects& effects() const { return effects_.get(); }

  std::shared_future<Effects> effects_;
  // Named at once; each one's `making` is a deferred future: whichever thread waits first runs the
  // synthesis into the slot, the others wait for it.
  std::array<AudioClip, kMusicCount> music_;
  void joinWorkers();

  std::atomic<bool> stopping_{false};
  std::atomic<std::size_t> nextJob_{0};  // 0: the effects, then the tunes in order
  std::vector<std::thread> workers_;
};

}  // namespace mopo::audio
