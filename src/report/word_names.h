#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/large_buffer.h"
#include "report/text_index.h"
#include "report/unicode_text.h"

namespace sorrel {

// Names that are one word of ASCII letters, digits and "_" once folded ("jsmith", "user42"), found
// by looking every word of a text up in a hash table. A name joins at once, where an automaton
// would be built again: a text that teaches a name costs one look-up per word, not a rebuild.
// Every character whose folding is such bytes is a word character itself, so such a name stands
// wherever it is found as a whole word exactly where the automaton's match would.
class WordNames {
 public:
  // Whether `folded_name` is one such word.
  static bool fits(std::string_view folded_name);

  bool empty() const { return ids_.empty(); }
  void clear();
  // `folded_name` fits; `id` is reported for it.
  void add(std::string_view folded_name, int id);

  // Calls found(id, begin, end) for each word of `text` that is a name, in text order; `lowered`
  // is `text` with its ASCII letters lowered.
  template <typename Found>
  void scan(std::string_view text, std::string_view lowered, Found found) const {
    std::size_t at = 0;
    while (at < text.size()) {
      const std::size_t begin = at;
      bool folds = false;  // a character other than ASCII: the word is folded to be looked up
      while (at < text.size()) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c < 0x80) {
          if (!kWordByte[c]) break;
          ++at;
          continue;
        }
        std::size_t length = 1;
        if (!word_character_at(text, at, length)) break;
        folds = true;
        at += length;
      }
      if (at > begin) {
        const int id = folds ? find_folded(text.substr(begin, at - begin)) : find(lowered.substr(begin, at - begin));
        if (id >= 0) found(id, begin, at);
      }
      // Past the byte or character that ended the word.
      while (at < text.size()) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c < 0x80) {
          if (kWordByte[c]) break;
          ++at;
          continue;
        }
        std::size_t length = 1;
        if (word_character_at(text, at, length)) break;
        at += length;
      }
    }
  }

 private:
  static constexpr auto kWordByte = [] {
    std::array<bool, 128> word{};
    for (std::size_t c = 0; c < 128; ++c) {
      word[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    }
    return word;
  }();
  // The id of `word` (folded), or -1.
  int find(std::string_view word) const;
  int find_folded(std::string_view word) const;

  TextIndex ids_;
  // Per first byte, the lengths below 64 that names starting with it have, as bits: most words of
  // a text are passed over without hashing them.
  std::array<std::uint64_t, 128> lengths_by_first_{};
  bool long_names_ = false;  // of 64 bytes or more
  std::size_t longest_ = 0;
};

}  // namespace sorrel
