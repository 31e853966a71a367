#include "engine/audio/ClipLibrary.h"

#include <chrono>

#include "engine/audio/ClipSynth.h"
#include "engine/audio/Tunes.h"

namespace mopo::audio {

ClipLibrary::ClipLibrary(MusicSynthesis music) {
  effects_ = std::async(std::launch::deferred, [] { return synthesizeEffects(); }).share();
  for (std::size_t i = 0; i < kMusicCount; ++i) {
    music_[i] = std::async(std::launch::deferred, [i] { return synthesizeMusic(i); }).share();
  }
  if (music == MusicSynthesis::Background) {
    // The effects first, since the first scene takes its clips as it is built; then each tune on
    // its own thread, as the garage asks for all of them.
    workers_.emplace_back([this] {
      if (!stopping_) effects_.wait();
    });
    for (const auto& tune : music_)
      workers_.emplace_back([this, tune] {
        if (!stopping_) tune.wait();
      });
  } else {
    effects();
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
  return effects()[clipIndex(id) < kClipCount ? clipIndex(id) : 0];
}

bool ClipLibrary::isReady(ClipId id) const {
  // A deferred future reports "deferred" until someone has run it, and "ready" after.
  const auto ready = [](const auto& f) { return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
  return isMusic(id) ? ready(tune(id)) : ready(effects_);
}

}  // namespace mopo::audio
