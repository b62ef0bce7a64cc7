#pragma once
// Arrays of reals that start at zero without a pass of zero-filling. Their memory comes
// from calloc, which takes large blocks straight from the system as pages that are zero
// already: the work arrays of a 1000 x 1000 grid (over 100 MB) then cost nothing at their
// creation, and each page is first touched by whichever thread fills it, when it does.
#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

namespace vrenk {

template <class T>
struct ZeroedAllocator {
  using value_type = T;

  ZeroedAllocator() = default;
  template <class U>
  ZeroedAllocator(const ZeroedAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    void* p = std::calloc(n, sizeof(T));
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t) noexcept { std::free(p); }

  // A value-initialised element is left as calloc gave it: zero. This holds only for
  // elements of a fresh allocation, which is why `ZeroedFloats` are only ever made whole
  // (`zeroed_floats`), never grown in place.
  template <class U>
  void construct(U*) noexcept {}
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }

  friend bool operator==(const ZeroedAllocator&, const ZeroedAllocator&) { return true; }
};

using ZeroedFloats = std::vector<float, ZeroedAllocator<float>>;

/// Replaces `array` by `n` zeros in fresh memory.
inline void zeroed_floats(ZeroedFloats& array, std::size_t n) {
  ZeroedFloats fresh(n);
  array.swap(fresh);
}

}  // namespace vrenk
