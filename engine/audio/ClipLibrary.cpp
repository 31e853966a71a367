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
    worker_ = std::thread([this, tunes = music_] {
      for (const auto& tune : tunes) {
        if (stopping_) return;
        tune.wait();
      }
    });
  }
  try {
    effects_ = synthesizeEffects();
  } catch (...) {
    stopping_ = true;
    if (worker_.joinable()) worker_.join();
    throw;
  }
}

ClipLibrary::~ClipLibrary() {
  stopping_ = true;
  if (worker_.joinable()) worker_.join();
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
