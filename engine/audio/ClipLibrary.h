#pragma once
// Owns a game's clips, made in code and kept by name. The game hands over a ClipSet: its sound effects,
// made together in one job since related ones may share work, and its music loops, made one each.
// In the background mode worker threads make the effects while the game starts (a few tens of ms),
// and each tune on its own once the owner calls startTunes() (after the first frame is shown, so a
// start makes no tune its first frame does not play). Asking for a clip that is not ready yet makes
// it right there, or waits for the worker already on it.
//
// Names are resolved to handles once, when a scene or component is set up; per-frame code keeps the
// handle or the clip itself, never the name.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace mopo::audio {

enum class MusicSynthesis {
  Background,  // worker threads make the effects at start, and the tunes from startTunes() on
  OnFirstUse,  // a tune is made on the calling thread the first time it is asked for
};

struct ClipSet {
  struct Tune {
    std::string name;
    std::function<AudioClip()> make;
  };
  std::vector<std::string> effectNames;
  // Every effect at once, one clip per name in the same order.
  std::function<std::vector<AudioClip>()> makeEffects;
  std::vector<Tune> tunes;
};

// A clip of one library: the effects in their order, then the tunes. Invalid for an unknown name.
struct ClipHandle {
  int index = -1;
  bool valid() const { return index >= 0; }
};

class ClipLibrary {
 public:
  explicit ClipLibrary(ClipSet set, MusicSynthesis music = MusicSynthesis::Background);
  ~ClipLibrary();  // lets the worker finish the tune it is on, then stops it
  ClipLibrary(const ClipLibrary&) = delete;
  ClipLibrary& operator=(const ClipLibrary&) = delete;

  // A search over the names (one warning for an unknown one): for set-up, not for per-frame code.
  ClipHandle find(std::string_view name) const;
  std::size_t size() const { return names_.size(); }
  const std::string& name(ClipHandle h) const;

  // The reference stays valid for the library's lifetime; an invalid handle gives an empty clip.
  // Safe to call from any thread.
  const AudioClip& clip(ClipHandle h) const;
  // The same clip without waiting for a tune to be made: only its name is sure to be there; the
  // devices wait for the sound when it is first played. For scenes that hand tunes around.
  const AudioClip& handle(ClipHandle h) const;
  bool isReady(ClipHandle h) const;

  // Lets the background workers go on to the tunes not made yet; once is enough, later calls do
  // nothing. Without it a tune is made when first asked for.
  void startTunes();
  // A tune a scene is about to play before its first frame: a worker makes it next, beside the
  // scene's set-up, instead of the scene's thread when it starts the sound. Nothing in the
  // on-first-use mode.
  void prepareSoon(ClipHandle h);
  void prepareSoon(std::string_view name) { prepareSoon(find(name)); }

  // The same by name, for set-up and tests.
  const AudioClip& clip(std::string_view name) const { return clip(find(name)); }
  const AudioClip& handle(std::string_view name) const { return handle(find(name)); }
  bool isReady(std::string_view name) const { return isReady(find(name)); }

 private:
  bool isTune(ClipHandle h) const { return h.index >= static_cast<int>(effectCount_); }
  const AudioClip& tune(ClipHandle h) const {
    return tunes_[static_cast<std::size_t>(h.index) - effectCount_];
  }
  const std::vector<AudioClip>& effects() const { return effects_.get(); }
  void joinWorkers();

  std::vector<std::string> names_;  // effects, then tunes
  std::size_t effectCount_ = 0;
  std::shared_future<std::vector<AudioClip>> effects_;
  // Named at once; each one's `making` is a deferred future: whichever thread waits first runs the
  // synthesis into the slot, the others wait for it.
  std::vector<AudioClip> tunes_;

  std::mutex gate_;
  std::condition_variable opened_;
  bool tunesStarted_ = false;  // with gate_
  std::vector<std::size_t> soon_;  // tune indices asked for ahead, with gate_
  bool waitForTunes();         // false when stopping
  // The next tune a worker should make before the gate opens; false when there is none or stopping.
  bool takeSoon(std::size_t& tune);

  std::atomic<bool> stopping_{false};
  std::atomic<std::size_t> nextJob_{0};  // 0: the effects, then the tunes in order
  std::vector<std::thread> workers_;
};

}  // namespace mopo::audio
