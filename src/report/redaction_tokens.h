#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/large_buffer.h"
#include "report/text_index.h"

namespace sorrel {

// What a token stands for; the token names the kind ("user-1", "host-1", "ip-3").
enum class IdentityKind : std::uint8_t { user, host, domain, email, ip, mac, sid, device, device_id, network };

std::string_view identity_kind_name(IdentityKind kind);

// The tokens of one bundle: each value gets "kind-N" once, shared by every spelling of it (letter
// case, an IPv6 address's zeros, a MAC's separators). Arenas of text, so a line of 300,000 new
// addresses costs no allocation per token. Not thread-safe.
class TokenTable {
 public:
  // Appends the token of `value` to `out`, making it when the value is new.
  void append_token(IdentityKind kind, std::string_view value, std::string& out);
  // Starts fetching the slot of `value` into the caches, for an append_token soon after, when the
  // table is larger than they are.
  void prefetch(IdentityKind kind, std::string_view value);
  // The token of `value`, or empty when it has none.
  std::string token_of(IdentityKind kind, std::string_view value) const;
  // "token<TAB>value" lines in token order, each value as first seen.
  std::string map_text() const;

 private:
  // The value as first seen and then its token, one after the other in values_.
  struct Entry {
    std::size_t value_at;
    std::uint32_t value_size;
    IdentityKind kind;
    std::uint8_t token_size;
    std::string_view token(const LargeText& values) const {
      return {values.data() + value_at + value_size, token_size};
    }
  };
  // The entry of `value`, made when the value is new.
  std::size_t entry_of(IdentityKind kind, std::string_view value);

  // Large pages back them: a line of 300,000 addresses makes them megabytes.
  TextIndex keys_;    // normalised values to their entries
  LargeText values_;  // the values as first seen, each before its token
  LargeTable<Entry> entries_;
  std::array<std::uint32_t, 10> counters_{};
  // Spellings met (the kind's letter, then the value as written) to their entries: a value seen
  // again as written skips being normalised. The first few thousand only: a line of new values
  // should not make a second table as large as the first.
  TextIndex spellings_;
  static constexpr std::size_t kMaxSpellings = 4096;
  std::string spelling_;   // scratch
  std::string key_;        // scratch
  std::string ahead_key_;  // prefetch's
};

// The form under which two spellings of one value share a token, into `key` (replaced).
void normalise_value(IdentityKind kind, std::string_view value, std::string& key);

}  // namespace sorrel
