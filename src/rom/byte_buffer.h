// A byte buffer left as it is allocated: the read that fills it is the
// first to touch its pages, instead of zeroing them beforehand.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace zt8 {

template <typename T>
struct UninitializedAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UninitializedAllocator<U>;
  };
  UninitializedAllocator() = default;
  template <typename U>
  UninitializedAllocator(const UninitializedAllocator<U>&) {}
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
};

using ByteBuffer =
    std::vector<std::uint8_t, UninitializedAllocator<std::uint8_t>>;

}  // namespace zt8
