/*
 * Turns identifying values into stable numbered tokens. A value is reduced to a normalised key,
 * the key leads to an index in entries_, and that entry locates both the first-seen text and its
 * token inside values_. Values that are dear to normalise try a bounded table of exact spellings
 * first. Nothing here removes an entry, so an index held by either table keeps its meaning, and
 * the lookups and the map read the same entries without adding to them.
 */
#include "report/redaction_tokens.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "report/redaction_scan.h"
#include "report/unicode_text.h"

namespace sorrel {
namespace {

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Expects a character is_hex accepts; setting bit 0x20 lowers a letter, so 'F' becomes 'f' and
// gives 15.
int hex_value(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

// The 8 groups of an IPv6 address ("0:0:...:1"), so every spelling of one address shares a key;
// false for a text that is not one (an IPv4 tail, groups too wide), whose spelling is then the key.
bool ipv6_key(std::string_view text, std::string& key) {
  std::array<unsigned, 8> head{};
  std::array<unsigned, 8> tail{};
  std::size_t heads = 0;
  std::size_t tails = 0;
  bool gap = false;
  unsigned group = 0;
  std::size_t digits = 0;
  // Stores the finished group before or after the "::" and refuses a ninth on either side, which
  // would run past the array.
  const auto flush = [&] {
    if (gap ? tails == 8 : heads == 8) return false;
    (gap ? tail[tails++] : head[heads++]) = group;
    group = 0;
    digits = 0;
    return true;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ':') {
      // The group must be stored before gap is set below, or the one in front of "::" would land
      // in tail.
      if (digits > 0 && !flush()) return false;
      if (i + 1 < text.size() && text[i + 1] == ':') {
        // A second "::" would leave the length of each run of zeros undecided.
        if (gap) return false;
        gap = true;
        ++i;
      }
    } else if (is_hex(c) && digits < 4) {
      group = group * 16 + static_cast<unsigned>(hex_value(c));
      ++digits;
    } else {
      return false;
    }
  }
  if (digits > 0 && !flush()) return false;
  // Each side may hold up to 8 groups by itself; without this test the unsigned subtraction below
  // would wrap.
  if (heads + tails > 8) return false;
  // For "fe80::1", heads and tails are 1 each, so 6 zeros go between and the key gains
  // "fe80:0:0:0:0:0:0:1:".
  const std::size_t zeros = 8 - heads - tails;
  char buffer[8];
  const auto append = [&](unsigned value) {
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
    key.append(buffer, result.ptr);
    key.push_back(':');
  };
  for (std::size_t i = 0; i < heads; ++i) append(head[i]);
  for (std::size_t i = 0; i < zeros; ++i) append(0);
  for (std::size_t i = 0; i < tails; ++i) append(tail[i]);
  return true;
}

// Whether normalising `value` costs more than looking its spelling up: a short ASCII value other
// than a MAC or an IPv6 address is only lowered.
bool costly_to_normalise(IdentityKind kind, std::string_view value) {
  if (kind == IdentityKind::mac || value.size() > 24) return true;
  return std::any_of(value.begin(), value.end(), [kind](char c) {
    return static_cast<unsigned char>(c) >= 0x80 || (c == ':' && kind == IdentityKind::ip);
  });
}

}  // namespace

std::string_view identity_kind_name(IdentityKind kind) {
  switch (kind) {
    case IdentityKind::user: return "user";
    case IdentityKind::host: return "host";
    case IdentityKind::domain: return "domain";
    case IdentityKind::email: return "email";
    case IdentityKind::ip: return "ip";
    case IdentityKind::mac: return "mac";
    case IdentityKind::sid: return "sid";
    case IdentityKind::device: return "device";
    case IdentityKind::device_id: return "device-id";
    case IdentityKind::network: return "network";
  }
  return "value";
}

// The first character is the kind's letter, so the same text as a user ('a') and as a host ('b')
// has two keys and gets two tokens.
void normalise_value(IdentityKind kind, std::string_view value, std::string& key) {
  key.assign(1, static_cast<char>('a' + static_cast<int>(kind)));
  if (kind == IdentityKind::mac) {
    for (const char c : value) {
      // Separators fall away: "00-1A" and "00:1a" both end as "f001a", 'f' being the letter of
      // mac.
      if (is_hex(c)) key += static_cast<char>(c >= 'A' && c <= 'F' ? c + 32 : c);
    }
    return;
  }
  if (kind == IdentityKind::ip && value.find(':') != std::string_view::npos) {
    const std::size_t start = key.size();
    if (ipv6_key(value, key)) return;
    key.resize(start);
    key.append(value);
    return;
  }
  // An ASCII value is lowered in place, eight bytes at a time, without a folding of its own.
  if (std::any_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
    key += folded(value);
    return;
  }
  // Sized first because the lowered bytes are written through a raw pointer just past the kind's
  // letter.
  key.resize(1 + value.size());
  shapes::lower_ascii(value, key.data() + 1);
}

void TokenTable::prefetch(IdentityKind kind, std::string_view value) {
  if (!keys_.larger_than_caches()) return;
  // Uses a key of its own, leaving the scratch strings of append_token alone; no entry is made and
  // no number is spent.
  normalise_value(kind, value, ahead_key_);
  keys_.prefetch(ahead_key_);
}

void TokenTable::append_token(IdentityKind kind, std::string_view value, std::string& out) {
  std::size_t index = 0;
  if (!costly_to_normalise(kind, value)) {
    index = entry_of(kind, value);
  } else if (spelling_.assign(1, static_cast<char>('a' + static_cast<int>(kind))).append(value);
             const std::optional<std::size_t> known = spellings_.find(spelling_)) {
    index = *known;
  } else {
    index = entry_of(kind, value);
    // entry_of overwrites key_ but not spelling_, so the spelling is still intact here. Once the
    // table is full, further spellings are normalised on each call and get the same tokens.
    if (spellings_.size() < kMaxSpellings) spellings_.insert(spelling_, index);
  }
  out += entries_[index].token(values_);
}

std::size_t TokenTable::entry_of(IdentityKind kind, std::string_view value) {
  normalise_value(kind, value, key_);
  // The index offered is the one the push_back below will fill, so keys_ and entries_ must grow
  // together. For a known key, the index already stored comes back.
  const auto [index, made] = keys_.insert(key_, entries_.size());
  if (made) {
    // "device-id-4294967295" at most.
    char token[32];
    const std::string_view name = identity_kind_name(kind);
    std::copy(name.begin(), name.end(), token);
    token[name.size()] = '-';
    // Raised before use, so each kind counts from 1 by itself.
    const std::uint32_t number = ++counters_[static_cast<std::size_t>(kind)];
    char* const end = std::to_chars(token + name.size() + 1, token + sizeof token, number).ptr;
    // The entry must be recorded before values_ grows, as value_at is its size at this moment. A
    // first user "Bob" gives value_at 0, value_size 3 and token_size 6 over "Bobuser-1".
    entries_.push_back(
        {values_.size(), static_cast<std::uint32_t>(value.size()), kind, static_cast<std::uint8_t>(end - token)});
    values_.append(value);
    values_.append(std::string_view(token, static_cast<std::size_t>(end - token)));
  }
  return index;
}

std::string TokenTable::token_of(IdentityKind kind, std::string_view value) const {
  // A local key keeps this method const; an unknown value gets an empty string, not a new token.
  std::string key;
  normalise_value(kind, value, key);
  const std::optional<std::size_t> index = keys_.find(key);
  return index ? std::string(entries_[*index].token(values_)) : std::string();
}

std::string TokenTable::map_text() const {
  std::string text;
  for (const Entry& entry : entries_) {
    text += entry.token(values_);
    text += '\t';
    text.append(values_.data() + entry.value_at, entry.value_size);
    text += "\r\n";
  }
  return text;
}

}  // namespace sorrel
