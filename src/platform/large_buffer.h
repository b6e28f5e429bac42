#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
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

// Text appended at its end, in a buffer that large pages can back; copied whole when it grows (a
// LargeTable<char> would copy it byte by byte, its allocator not being the standard one).
class LargeText {
 public:
  std::size_t size() const { return size_; }
  const char* data() const { return data_.get(); }
  void clear() { size_ = 0; }
  void append(std::string_view text) {
    if (size_ + text.size() > capacity_) grow(size_ + text.size());
    if (!text.empty()) std::memcpy(data_.get() + size_, text.data(), text.size());
    size_ += text.size();
  }

 private:
  void grow(std::size_t needed) {
    const std::size_t capacity = std::max({needed, capacity_ * 2, std::size_t{256}});
    LargeBuffer bigger = make_large_buffer(capacity);
    if (size_ > 0) std::memcpy(bigger.get(), data_.get(), size_);
    data_ = std::move(bigger);
    capacity_ = capacity;
  }
  LargeBuffer data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// Room for `count` entries in `table`, taken at once rather than by doubling, each step of which
// is a fresh copy. Room never used is never touched, though some systems commit it.
template <class T>
void make_room(LargeTable<T>& table, std::size_t count) {
  if (table.capacity() < count) table.reserve(count);
}

}  // namespace sorrel
