#include "report/word_names.h"

#include <algorithm>
#include <functional>

#include "report/unicode_text.h"

namespace sorrel {

namespace {

constexpr std::uint64_t kHigh = ~std::uint64_t{0xFFFFFFFF};

std::uint64_t hash_of(std::string_view word) { return std::hash<std::string_view>{}(word); }

}  // namespace

bool WordNames::fits(std::string_view folded_name) {
  return !folded_name.empty() && std::all_of(folded_name.begin(), folded_name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

void WordNames::clear() {
  names_.clear();
  entries_.clear();
  slots_.clear();
  longest_ = 0;
}

void WordNames::grow() {
  const std::size_t size = std::max<std::size_t>(64, slots_.size() * 2);
  slots_.clear();
  slots_.resize(size, 0);
  const std::size_t mask = size - 1;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    std::size_t slot = entries_[i].hash & mask;
    while (slots_[slot] != 0) slot = (slot + 1) & mask;
    slots_[slot] = (entries_[i].hash & kHigh) | (i + 1);
  }
}

void WordNames::add(std::string_view folded_name, int id) {
  if ((entries_.size() + 1) * 2 > slots_.size()) grow();
  const std::uint64_t hash = hash_of(folded_name);
  entries_.push_back({hash, names_.size(), folded_name.size(), id});
  names_.insert(names_.end(), folded_name.begin(), folded_name.end());
  longest_ = std::max(longest_, folded_name.size());
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = hash & mask;
  while (slots_[slot] != 0) slot = (slot + 1) & mask;
  slots_[slot] = (hash & kHigh) | entries_.size();
}

int WordNames::find(std::string_view word) const {
  if (word.size() > longest_ || slots_.empty()) return -1;
  const std::uint64_t hash = hash_of(word);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const std::uint64_t held = slots_[slot];
    if (held == 0) return -1;
    if ((held & kHigh) != (hash & kHigh)) continue;
    const Entry& entry = entries_[(held & 0xFFFFFFFF) - 1];
    if (entry.hash == hash && std::string_view(names_.data() + entry.at, entry.size) == word) return entry.id;
  }
}

int WordNames::find_folded(std::string_view word) const {
  const std::string key = folded(word);
  return fits(key) ? find(key) : -1;
}

}  // namespace sorrel
