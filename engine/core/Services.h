#pragma once
// The services a running game hands to its components (profile store, audio, clients...). The app wires
// them in main; tests wire their own. Nothing here owns what it holds.
//
// Each service type gets a slot number the first time it is named anywhere in the program, so a lookup
// is an index, not a hash of the type's name: components look services up every frame.
#include <atomic>
#include <cstddef>
#include <vector>

namespace mopo {

class Services {
 public:
  template <class T>
  void provide(T* service) {
    const std::size_t slot = slotOf<T>();
    if (slot >= slots_.size()) slots_.resize(slot + 1, nullptr);
    slots_[slot] = service;
  }
  template <class T>
  T* get() const {
    const std::size_t slot = slotOf<T>();
    return slot < slots_.size() ? static_cast<T*>(slots_[slot]) : nullptr;
  }

 private:
  template <class T>
  static std::size_t slotOf() {
    static const std::size_t slot = nextSlot().fetch_add(1);
    return slot;
  }
  static std::atomic<std::size_t>& nextSlot() {
    static std::atomic<std::size_t> next{0};
    return next;
  }

  std::vector<void*> slots_;
};

}  // namespace mopo
