#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace sorrel {

// Line numbers in file order, kept in storage that the versions of a followed selection share:
// each version reads only its own first size() numbers, and only the newest writes past them, so
// readers of an older version on other threads are undisturbed.
class LineNumbers {
 public:
  LineNumbers() = default;
  LineNumbers(std::initializer_list<std::uint32_t> numbers);

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const std::uint32_t* data() const { return data_; }
  const std::uint32_t* begin() const { return data_; }
  const std::uint32_t* end() const { return data_ + size_; }
  std::uint32_t operator[](std::size_t row) const { return data_[row]; }

  // While building; a copy being built takes storage of its own.
  void reserve(std::size_t count);
  void push_back(std::uint32_t number);

  // The first `keep` numbers, then `more`. Shares this storage when this is its newest version,
  // the numbers it keeps past `keep` are the first of `more` (a re-decided last entry that passes
  // again), and there is room; otherwise copies once with room to grow.
  LineNumbers extended(std::size_t keep, const LineNumbers& more) const;

  friend bool operator==(const LineNumbers& a, const std::vector<std::uint32_t>& b);

 private:
  struct Storage {
    std::unique_ptr<std::uint32_t[]> numbers;
    std::size_t capacity = 0;
    std::size_t used = 0;  // the newest version's size
  };
  void grow_to(std::size_t capacity);

  std::shared_ptr<Storage> storage_;
  std::uint32_t* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace sorrel
