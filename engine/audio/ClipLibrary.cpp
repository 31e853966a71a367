#include "engine/audio/ClipLibrary.h"

#include <algorithm>
#include <chrono>

#include "engine/audio/ClipSynth.h"
#include "engine/audio/Tunes.h"
#include "engine/core/Cores.h"

namespace mopo::audio {

ClipLibrary::ClipLibrary(MusicSynthesis music) {
  effects_ = std::async(std::launch::deferred, [] { return synthesizeEffects(); }).share();
  for (std::size_t i = 0; i < kMusicCount; ++i) {
    AudioClip& slot = music_[i];
    slot.name = std::string(clipName(musicClip(i)));
    slot.making = std::async(std::launch::deferred, [&slot, i] {
                    AudioClip made = synthesizeMusic(i);
                    slot.sampleRate = made.sampleRate;
                    slot.channels = made.channels;
                    slot.loopable = made.loopable;
                    slot.samples = std::move(made.samples);
                  }).share();
  }
  if (music == MusicSynthesis::Background) {
    // The effects first, since the first scene takes its clips as it is built, then the tunes: on
    // as many threads as leave a core to the game, so a small machine starts no slower for them.
    const unsigned cores = std::max(2u, usableCores());
    const std::size_t threads = std::min<std::size_t>(cores - 1, 1 + kMusicCount);
    for (std::size_t t = 0; t < threads; ++t)
      workers_.emplace_back([this] {
        for (std::size_t job = nextJob_++; job <= kMusicCount && !stopping_; job = nextJob_++) {
          if (job == 0) effects_.wait();
          else music_[job - 1].waitUntilMade();
        }
      });
  } else {
    effects();  // made here and now; only the tunes wait for their first use
  }
}

ClipLibrary::~ClipLibrary() { joinWorkers(); }

void ClipLibrary::joinWorkers() {
  stopping_ = true;
  for (std::thread& w : workers_)
    if (w.joinable()) w.join();
}

const AudioClip& ClipLibrary::tune(ClipId id) const {
  return music_[clipIndex(id) - clipIndex(ClipId::Music1)];
}

const AudioClip& ClipLibrary::handle(ClipId id) const { return isMusic(id) ? tune(id) : clip(id); }

const AudioClip& ClipLibrary::clip(ClipId id) const {
  if (isMusic(id)) {
    const AudioClip& t = tune(id);
    t.waitUntilMade();
    return t;
  }
  return effects()[clipIndex(id) < kClipCount ? clipIndex(id) : 0];
}

bool ClipLibrary::isReady(ClipId id) const {
  // A deferred future reports "deferred" until someone has run it, and "ready" after.
  const auto ready = [](const auto& f) { return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
  return isMusic(id) ? ready(tune(id).making) : ready(effects_);
}

}  // namespace mopo::audio
