#pragma once
// An allocator for picture-sized buffers: blocks of 128 KB or more come straight from the system in
// whole pages and go straight back when freed. Pictures, textures and the vector canvas's bands come
// and go as the camera moves, and the C library's heap would otherwise keep the freed megabytes as
// its own (its threshold for giving such blocks their own pages rises with each one freed).
//
// Every block comes zeroed, so elements made without a value (a vector of n) are not written again:
// the pages of a picture that nothing is drawn on (the clear sky above a ground piece) are never
// touched and never become resident. Buffers are sized once; a vector grown again within its
// capacity would keep the values of elements it dropped.
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#if defined(__unix__)
#include <sys/mman.h>
#endif

namespace mopo {

template <class T>
struct PageAllocator {
  using value_type = T;
  static constexpr std::size_t kPagesFrom = std::size_t{128} << 10;

  PageAllocator() = default;
  template <class U>
  PageAllocator(const PageAllocator<U>&) {}

  T* allocate(std::size_t n) {
#if defined(__unix__)
    if (n * sizeof(T) >= kPagesFrom) {
      void* p = mmap(nullptr, n * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (p == MAP_FAILED) throw std::bad_alloc();
      return static_cast<T*>(p);
    }
#endif
    T* p = std::allocator<T>().allocate(n);
    std::memset(static_cast<void*>(p), 0, n * sizeof(T));
    return p;
  }
  template <class U>
    requires std::is_trivially_default_constructible_v<U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;  // the zero already there is the value
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  void deallocate(T* p, std::size_t n) {
#if defined(__unix__)
    if (n * sizeof(T) >= kPagesFrom) {
      munmap(p, n * sizeof(T));
      return;
    }
#endif
    std::allocator<T>().deallocate(p, n);
  }
  template <class U>
  bool operator==(const PageAllocator<U>&) const {
    return true;
  }
};

}  // namespace mopo
