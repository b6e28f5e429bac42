#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/large_buffer.h"

namespace sorrel {

// Texts to numbers (below 2^32), in open addressing over one arena of text: no allocation per
// text, and a look-up of a text that is absent reads one slot, which holds the top of its hash.
class TextIndex {
 public:
  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }
  void clear();
  // The number of `text`, or none.
  std::optional<std::size_t> find(std::string_view text) const;
  // Gives `text` `number` unless it has one: the number it has then, and whether it was given.
  std::pair<std::size_t, bool> insert(std::string_view text, std::size_t number);
  // Whether the slots outgrow the caches, so that fetching one ahead of its look-up pays.
  bool larger_than_caches() const { return slots_.size() >= (std::size_t{1} << 16); }
  // Starts fetching the slot of `text` into the caches, for a look-up soon after.
  void prefetch(std::string_view text) const;

 private:
  struct Entry {
    std::uint64_t hash;
    std::size_t at;  // in texts_
    std::uint32_t size;
    std::uint32_t number;
  };
  // The slot of `text`: its entry's, or the free one where it would go.
  std::size_t slot_of(std::string_view text, std::uint64_t hash) const;
  void grow();

  LargeText texts_;
  LargeTable<Entry> entries_;
  LargeTable<std::uint64_t> slots_;  // entry index + 1 in the low half, the hash's high half above; 0 free
};

}  // namespace sorrel
