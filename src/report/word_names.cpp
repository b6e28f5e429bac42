/*
 * Keeps single-word names with their ids and answers whether a word is one of them. Cheap checks
 * on length and first byte come before the hash look-up in ids_, so add and clear must keep those
 * filters in step with it.
 */
#include "report/word_names.h"

#include <algorithm>

#include "report/unicode_text.h"

namespace sorrel {

bool WordNames::fits(std::string_view folded_name) {
  return !folded_name.empty() && std::all_of(folded_name.begin(), folded_name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

void WordNames::clear() {
  ids_.clear();
  longest_ = 0;
  lengths_by_first_.fill(0);
  long_names_ = false;
}

void WordNames::add(std::string_view folded_name, int id) {
  // A name added twice keeps its first id.
  ids_.insert(folded_name, static_cast<std::size_t>(id));
  longest_ = std::max(longest_, folded_name.size());
  // A 64-bit mask has no bit for lengths from 64 up.
  if (folded_name.size() < 64) {
    lengths_by_first_[static_cast<unsigned char>(folded_name[0])] |= std::uint64_t{1} << folded_name.size();
  } else {
    long_names_ = true;
  }
}

int WordNames::find(std::string_view word) const {
  if (word.size() > longest_ || word.empty()) return -1;
  const auto first = static_cast<unsigned char>(word[0]);
  if (first >= 0x80) return -1;  // no name starts so
  // "jsmith" sets bit 6 for 'j', so "john", length 4, is dropped here.
  if (word.size() < 64 ? (lengths_by_first_[first] >> word.size() & 1) == 0 : !long_names_) return -1;
  const std::optional<std::size_t> id = ids_.find(word);
  return id ? static_cast<int>(*id) : -1;
}

int WordNames::find_folded(std::string_view word) const {
  const std::string key = folded(word);
  return fits(key) ? find(key) : -1;
}

}  // namespace sorrel
