/*
 * Appends line numbers to a buffer that copies may share, taking new storage when another holder
 * could be disturbed. push_back and reserve build a list through grow_to, while extended derives a
 * new version and leaves the old one's numbers as they were. To write in place, extended relies on
 * the storage's used mark, which every append updates.
 */
#include "logs/line_numbers.h"

#include <algorithm>
#include <cstring>

namespace sorrel {

LineNumbers::LineNumbers(std::initializer_list<std::uint32_t> numbers) {
  reserve(numbers.size());
  for (const std::uint32_t number : numbers) push_back(number);
}

// Needs a capacity of at least size_, since that many numbers are copied over. Other holders keep
// the old storage alive.
void LineNumbers::grow_to(std::size_t capacity) {
  auto storage = std::make_shared<Storage>();
  storage->numbers.reset(new std::uint32_t[std::max<std::size_t>(capacity, 1)]);
  storage->capacity = capacity;
  if (size_ != 0) std::memcpy(storage->numbers.get(), data_, size_ * sizeof(std::uint32_t));
  storage->used = size_;
  storage_ = std::move(storage);
  data_ = storage_->numbers.get();
}

void LineNumbers::reserve(std::size_t count) {
  if (!storage_ || storage_->capacity < count) grow_to(count);
}

void LineNumbers::push_back(std::uint32_t number) {
  // A copy shares the storage: the first to add to it takes its own.
  if (!storage_ || size_ == storage_->capacity || storage_.use_count() > 1)
    grow_to(std::max<std::size_t>(16, size_ * 2));
  data_[size_++] = number;
  storage_->used = size_;
}

LineNumbers LineNumbers::extended(std::size_t keep, const LineNumbers& more) const {
  keep = std::min(keep, size_);
  const std::size_t redone = size_ - keep;  // numbers this version holds past `keep`
  const std::size_t total = keep + more.size();
  // With 5 numbers, keep 4 and 3 in `more`, redone is 1 and total 7: if the fifth number equals
  // the first of `more`, only the other two are written. A shorter `more` would pull used below
  // numbers an older version still reads.
  const bool in_place = storage_ && storage_->used == size_ && total <= storage_->capacity && more.size() >= redone &&
                        std::equal(data_ + keep, data_ + size_, more.data());
  LineNumbers result;
  std::size_t from = 0;  // the first of `more` to write
  if (in_place) {
    result = *this;
    from = redone;
  } else {
    // Borrows the old numbers just long enough for grow_to to copy the first `keep`.
    result.data_ = data_;
    result.size_ = keep;
    result.grow_to(total + total / 8 + 1024);
  }
  if (more.size() > from)
    std::memcpy(result.data_ + result.size_, more.data() + from, (more.size() - from) * sizeof(std::uint32_t));
  result.size_ = total;
  result.storage_->used = total;
  return result;
}

bool operator==(const LineNumbers& a, const std::vector<std::uint32_t>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

}  // namespace sorrel
