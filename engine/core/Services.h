#pragma once
// The services a running game hands to its components (profile store, audio, clients...). The app wires
// them in main; tests wire their own. Nothing here owns what it holds.
#include <typeindex>
#include <unordered_map>

namespace mopo {

class Services {
 public:
  template <class T>
  void provide(T* service) {
    map_[std::type_index(typeid(T))] = service;
  }
  template <class T>
  T* get() const {
    auto it = map_.find(std::type_index(typeid(T)));
    return it == map_.end() ? nullptr : static_cast<T*>(it->second);
  }

 private:
  std::unordered_map<std::type_index, void*> map_;
};

}  // namespace mopo
