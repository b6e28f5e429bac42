#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/process_memory.h"

namespace sorrel {

// A text buffer in memory that large pages can back (see platform::allocate_large_buffer).
struct LargeBufferFree {
  std::size_t size = 0;
  void operator()(char* data) const { platform::free_large_buffer(data, size); }
};
using LargeBuffer = std::unique_ptr<char[], LargeBufferFree>;

inline LargeBuffer make_large_buffer(std::size_t size) {
  return LargeBuffer(platform::allocate_large_buffer(size), LargeBufferFree{size});
}

// The same for a table that grows at its end.
template <class T>
struct LargePageAllocator {
  using value_type = T;
  LargePageAllocator() = default;
  template <class U>
  LargePageAllocator(const LargePageAllocator<U>&) {}  // NOLINT: an allocator converts implicitly
  T* allocate(std::size_t count) { return reinterpret_cast<T*>(platform::allocate_large_buffer(count * sizeof(T))); }
  void deallocate(T* data, std::size_t count) {
    platform::free_large_buffer(reinterpret_cast<char*>(data), count * sizeof(T));
  }
  bool operator==(const LargePageAllocator&) const = default;
};

template <class T>
using LargeTable = std::vector<T, LargePageAllocator<T>>;

// Room for `count` entries in `table`, taken at once rather than by doubling, each step of which
// is a fresh copy: room never used is never touched, so it costs address space only.
template <class T>
void make_room(LargeTable<T>& table, std::size_t count) {
  if (table.capacity() < count) table.reserve(count);
}

}  // namespace sorrel
