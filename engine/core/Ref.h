#pragma once
// Handles to objects and components that may be removed: a Ref reads as empty once its target is gone.
#include <memory>

namespace mopo {

// Anything a Ref can point at carries a liveness token that dies with it.
class Tracked {
 public:
  Tracked() = default;
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;
  virtual ~Tracked() = default;

  std::weak_ptr<void> token() const { return token_; }

 private:
  std::shared_ptr<char> token_ = std::make_shared<char>(0);
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* target) : ptr_(target), token_(target ? target->token() : std::weak_ptr<void>()) {}  // NOLINT
  Ref& operator=(T* target) { return *this = Ref(target); }

  T* get() const { return ptr_ && !token_.expired() ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const T* other) const { return get() == other; }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<void> token_;
};

}  // namespace mopo
