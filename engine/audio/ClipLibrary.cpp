#include "engine/audio/ClipLibrary.h"

#include <algorithm>
#include <chrono>

#include "engine/core/Cores.h"
#include "engine/core/Log.h"

namespace mopo::audio {

ClipLibrary::ClipLibrary(ClipSet set, MusicSynthesis music)
    : names_(std::move(set.effectNames)), effectCount_(names_.size()), tunes_(set.tunes.size()) {
  const std::size_t count = effectCount_;
  effects_ = std::async(std::launch::deferred, [make = std::move(set.makeEffects), count] {
               std::vector<AudioClip> made = make ? make() : std::vector<AudioClip>{};
               made.resize(count);  // a recipe that makes too few leaves the rest silent
               return made;
             }).share();
  for (std::size_t i = 0; i < tunes_.size(); ++i) {
    AudioClip& slot = tunes_[i];
    names_.push_back(set.tunes[i].name);
    slot.name = set.tunes[i].name;
    slot.making = std::async(std::launch::deferred, [&slot, make = std::move(set.tunes[i].make)] {
                    AudioClip made = make();
                    slot.sampleRate = made.sampleRate;
                    slot.channels = made.channels;
                    slot.loopable = made.loopable;
                    slot.samples = std::move(made.samples);
                    slot.stream = std::move(made.stream);
                  }).share();
  }
  if (music == MusicSynthesis::Background) {
    // The effects first, since the first scene takes its clips as it is built, then the tunes once
    // allowed: on as many threads as leave a core to the game, so a small machine starts no slower
    // for them.
    const unsigned cores = std::max(2u, usableCores());
    const std::size_t tuneCount = tunes_.size();
    const std::size_t threads = std::min<std::size_t>(cores - 1, 1 + tuneCount);
    for (std::size_t t = 0; t < threads; ++t)
      workers_.emplace_back([this, tuneCount] {
        for (std::size_t job = nextJob_++; job <= tuneCount && !stopping_; job = nextJob_++) {
          if (job == 0) {
            effects_.wait();
            continue;
          }
          // Until the gate opens, only the tunes asked for ahead; a tune made already is not made again.
          for (std::size_t soon = 0; takeSoon(soon);) tunes_[soon].waitUntilMade();
          if (waitForTunes()) tunes_[job - 1].waitUntilMade();
        }
      });
  } else {
    effects();  // made here and now; only the tunes wait for their first use
  }
}

ClipLibrary::~ClipLibrary() { joinWorkers(); }

void ClipLibrary::startTunes() {
  {
    std::lock_guard lock(gate_);
    tunesStarted_ = true;
  }
  opened_.notify_all();
}

void ClipLibrary::prepareSoon(ClipHandle h) {
  if (!h.valid() || static_cast<std::size_t>(h.index) >= names_.size() || !isTune(h) || workers_.empty()) return;
  {
    std::lock_guard lock(gate_);
    if (tunesStarted_) return;  // the workers are on every tune already
    soon_.push_back(static_cast<std::size_t>(h.index) - effectCount_);
  }
  opened_.notify_all();
}

bool ClipLibrary::takeSoon(std::size_t& tune) {
  std::unique_lock lock(gate_);
  opened_.wait(lock, [this] { return tunesStarted_ || stopping_ || !soon_.empty(); });
  if (stopping_ || soon_.empty()) return false;
  tune = soon_.front();
  soon_.erase(soon_.begin());
  return true;
}

bool ClipLibrary::waitForTunes() {
  std::unique_lock lock(gate_);
  opened_.wait(lock, [this] { return tunesStarted_ || stopping_; });
  return !stopping_;
}

void ClipLibrary::joinWorkers() {
  {
    std::lock_guard lock(gate_);
    stopping_ = true;
  }
  opened_.notify_all();
  for (std::thread& w : workers_)
    if (w.joinable()) w.join();
}

ClipHandle ClipLibrary::find(std::string_view name) const {
  const auto it = std::find(names_.begin(), names_.end(), name);
  if (it == names_.end()) {
    log::warning("no clip " + std::string(name));
    return {};
  }
  return {static_cast<int>(it - names_.begin())};
}

const std::string& ClipLibrary::name(ClipHandle h) const {
  static const std::string kNone = "?";
  const auto i = static_cast<std::size_t>(h.index);
  return h.valid() && i < names_.size() ? names_[i] : kNone;
}

namespace {

bool inRange(ClipHandle h, std::size_t count) {
  return h.valid() && static_cast<std::size_t>(h.index) < count;
}

const AudioClip& noClip() {
  static const AudioClip kEmpty;
  return kEmpty;
}

}  // namespace

const AudioClip& ClipLibrary::handle(ClipHandle h) const {
  if (!inRange(h, names_.size())) return noClip();
  return isTune(h) ? tune(h) : clip(h);
}

const AudioClip& ClipLibrary::clip(ClipHandle h) const {
  if (!inRange(h, names_.size())) return noClip();
  if (isTune(h)) {
    const AudioClip& t = tune(h);
    t.waitUntilMade();
    return t;
  }
  return effects()[static_cast<std::size_t>(h.index)];
}

bool ClipLibrary::isReady(ClipHandle h) const {
  if (!inRange(h, names_.size())) return false;
  // A deferred future reports "deferred" until someone has run it, and "ready" after.
  const auto ready = [](const auto& f) { return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
  return isTune(h) ? ready(tune(h).making) : ready(effects_);
}

}  // namespace mopo::audio
