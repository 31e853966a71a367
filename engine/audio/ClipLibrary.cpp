#include "engine/audio/ClipLibrary.h"

#include <chrono>

#include "engine/audio/ClipSynth.h"
#include "engine/audio/Tunes.h"

namespace mopo::audio {

ClipLibrary::ClipLibrary(MusicSynthesis music) {
  for (std::size_t i = 0; i < kMusicCount; ++i) {
    music_[i] = std::async(std::launch::deferred, [i] { return synthesizeMusic(i); }).share();
  }
  if (music == MusicSynthesis::Background) {
    // Each tune on its own thread: the garage asks for all of them as it is built.
    for (const auto& tune : music_)
      workers_.emplace_back([this, tune] {
        if (!stopping_) tune.wait();
      });
  }
  try {
    effects_ = synthesizeEffects();
  } catch (...) {
    joinWorkers();
    throw;
  }
}

ClipLibrary::~ClipLibrary() { joinWorkers(); }

void ClipLibrary::joinWorkers() {
  stopping_ = true;
  for (std::thread& w : workers_)
    if (w.joinable()) w.join();
}

const std::shared_future<AudioClip>& ClipLibrary::tune(ClipId id) const {
  return music_[clipIndex(id) - clipIndex(ClipId::Music1)];
}

const AudioClip& ClipLibrary::clip(ClipId id) const {
  if (isMusic(id)) return tune(id).get();
  return effects_[clipIndex(id) < kClipCount ? clipIndex(id) : 0];
}

bool ClipLibrary::isReady(ClipId id) const {
  if (!isMusic(id)) return true;
  // A deferred future reports "deferred" until someone has run it, and "ready" after.
  return tune(id).wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

}  // namespace mopo::audio
