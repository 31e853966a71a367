#pragma once
// Slot bookkeeping shared by the back-ends: handles with generations, and the rule for which
// voice gives way when all are busy, so both back-ends behave the same.
#include <cstdint>
#include <vector>

#include "engine/audio/AudioDevice.h"

namespace mopo::audio {

template <class Payload>
class VoiceTable {
 public:
  struct Slot {
    Payload payload{};
    std::uint32_t generation = 0;
    std::uint64_t startOrder = 0;
    bool active = false;
    bool loop = false;
  };

  explicit VoiceTable(std::size_t capacity) : slots_(capacity) {}

  // A free slot, or when none is free the oldest non-looping voice (else the oldest voice);
  // `evict(slot)` runs first on a slot being taken over so the back-end can silence it.
  template <class Evict>
  VoiceId acquire(bool loop, Evict&& evict) {
    std::size_t chosen = slots_.size();
    for (std::size_t i = 0; i < slots_.size() && chosen == slots_.size(); ++i) {
      if (!slots_[i].active) chosen = i;
    }
    if (chosen == slots_.size()) {
      chosen = oldest(false);
      if (chosen == slots_.size()) chosen = oldest(true);
      evict(slots_[chosen]);
    }
    Slot& slot = slots_[chosen];
    if (++nextGeneration_ == 0) nextGeneration_ = 1;
    slot.generation = nextGeneration_;
    slot.startOrder = ++startCounter_;
    slot.active = true;
    slot.loop = loop;
    return VoiceId{static_cast<std::uint32_t>(chosen), slot.generation};
  }

  Slot* find(VoiceId id) {
    if (!id.valid() || id.slot >= slots_.size()) return nullptr;
    Slot& slot = slots_[id.slot];
    return slot.active && slot.generation == id.generation ? &slot : nullptr;
  }
  const Slot* find(VoiceId id) const { return const_cast<VoiceTable*>(this)->find(id); }

  void release(Slot& slot) {
    slot.active = false;
    slot.payload = Payload{};
  }

  template <class F>
  void forEachActive(F&& f) {
    for (Slot& slot : slots_) {
      if (slot.active) f(slot);
    }
  }

  template <class F>
  void forEachActive(F&& f) const {
    for (const Slot& slot : slots_) {
      if (slot.active) f(slot);
    }
  }

  bool full() const { return activeCount() == slots_.size(); }

  std::size_t activeCount() const {
    std::size_t count = 0;
    for (const Slot& slot : slots_) count += slot.active ? 1 : 0;
    return count;
  }

 private:
  std::size_t oldest(bool includeLooping) const {
    std::size_t best = slots_.size();
    for (std::size_t i = 0; i < slots_.size(); ++i) {
      if (!slots_[i].active || (slots_[i].loop && !includeLooping)) continue;
      if (best == slots_.size() || slots_[i].startOrder < slots_[best].startOrder) best = i;
    }
    return best;
  }

  std::vector<Slot> slots_;
  std::uint32_t nextGeneration_ = 0;
  std::uint64_t startCounter_ = 0;
};

}  // namespace mopo::audio
