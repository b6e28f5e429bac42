/*
 * Finds and stores texts by linear probing over slots_, whose values lead to entries_, which in
 * turn point into texts_. Both look-up and insertion go through slot_of, whose loop ends only at a
 * match or a free slot; insert grows the table first to keep free slots there. Single texts are
 * not removed, so probe chains stay unbroken.
 */
#include "report/text_index.h"

#include <algorithm>
#include <functional>

namespace sorrel {
namespace {

constexpr std::uint64_t kHigh = ~std::uint64_t{0xFFFFFFFF};

std::uint64_t hash_of(std::string_view text) { return std::hash<std::string_view>{}(text); }

}  // namespace

void TextIndex::clear() {
  texts_.clear();
  entries_.clear();
  slots_.clear();
}

std::size_t TextIndex::slot_of(std::string_view text, std::uint64_t hash) const {
  // The size is a power of two, 64 doubled as needed, so the mask replaces a modulo.
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const std::uint64_t held = slots_[slot];
    if (held == 0) return slot;
    if ((held & kHigh) != (hash & kHigh)) continue;
    const Entry& entry = entries_[(held & 0xFFFFFFFF) - 1];
    if (entry.hash == hash && std::string_view(texts_.data() + entry.at, entry.size) == text) return slot;
  }
}

void TextIndex::grow() {
  const std::size_t size = std::max<std::size_t>(64, slots_.size() * 2);
  // Emptied first so that resize sets every slot to 0, not just the new ones.
  slots_.clear();
  slots_.resize(size, 0);
  const std::size_t mask = size - 1;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    std::size_t slot = entries_[i].hash & mask;
    while (slots_[slot] != 0) slot = (slot + 1) & mask;
    slots_[slot] = (entries_[i].hash & kHigh) | (i + 1);
  }
}

std::optional<std::size_t> TextIndex::find(std::string_view text) const {
  if (slots_.empty()) return std::nullopt;
  const std::uint64_t held = slots_[slot_of(text, hash_of(text))];
  if (held == 0) return std::nullopt;
  return entries_[(held & 0xFFFFFFFF) - 1].number;
}

std::pair<std::size_t, bool> TextIndex::insert(std::string_view text, std::size_t number) {
  // Keeps at most half the slots in use: the 33rd text takes 64 slots to 128.
  if ((entries_.size() + 1) * 2 > slots_.size()) grow();
  const std::uint64_t hash = hash_of(text);
  // Must follow grow(), which moves the slots.
  const std::size_t slot = slot_of(text, hash);
  if (slots_[slot] != 0) return {entries_[(slots_[slot] & 0xFFFFFFFF) - 1].number, false};
  entries_.push_back(
      {hash, texts_.size(), static_cast<std::uint32_t>(text.size()), static_cast<std::uint32_t>(number)});
  texts_.append(text);
  slots_[slot] = (hash & kHigh) | entries_.size();
  return {number, true};
}

void TextIndex::prefetch([[maybe_unused]] std::string_view text) const {
#if defined(__GNUC__)
  if (!slots_.empty()) __builtin_prefetch(&slots_[hash_of(text) & (slots_.size() - 1)]);
#endif
}

}  // namespace sorrel
