#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/large_buffer.h"

namespace sorrel {

// Texts to numbers, in open addressing over one arena of text: no allocation per text, and a
// look-up of a text that is absent reads one slot, which holds the top of its hash.
class TextIndex {
 public:
  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }
  void clear();
  // The number of `text`, or null when it has none.
  const std::size_t* find(std::string_view text) const;
  // Gives `text` `number`; false (and no change) when it has one.
  bool insert(std::string_view text, std::size_t number);

 private:
  struct Entry {
    std::uint64_t hash;
    std::size_t at;  // in texts_
    std::size_t size;
    std::size_t number;
  };
  // The slot of `text`: its entry's, or the free one where it would go.
  std::size_t slot_of(std::string_view text, std::uint64_t hash) const;
  void grow();

  LargeText texts_;
  LargeTable<Entry> entries_;
  LargeTable<std::uint64_t> slots_;  // entry index + 1 in the low half, the hash's high half above; 0 free
};

}  // namespace sorrel
