#pragma once

// What the shape finders of the redactor share: the scan of one text and the byte tests.
#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "report/redaction_patterns.h"
#include "report/unicode_text.h"

namespace sorrel::redaction_scan {

inline constexpr std::size_t npos = std::string_view::npos;

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
inline bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
inline bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
inline bool non_ascii(char c) { return static_cast<unsigned char>(c) >= 0x80; }
inline char lower(char c) { return is_upper(c) ? static_cast<char>(c + 32) : c; }
// Bytes of a name: letters and digits of any script, and the punctuation account and host names use.
inline bool name_byte(char c) {
  return non_ascii(c) || is_ascii_letter(c) || is_digit(c) || c == '_' || c == '.' || c == '-' || c == '$';
}

inline bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

struct Scan {
  std::string_view text;
  std::string lowered;  // ASCII letters lowered, same offsets
  std::vector<IdentityMatch>& out;
};

inline bool hex_run(std::string_view text, std::size_t at, std::size_t count) {
  if (at + count > text.size()) return false;
  for (std::size_t i = at; i < at + count; ++i) {
    if (!is_hex(text[i])) return false;
  }
  return true;
}

// 8-4-4-4-12 hexadecimal digits at `at`.
inline bool guid_at(std::string_view text, std::size_t at) {
  static constexpr std::array<std::size_t, 5> kWidths{8, 4, 4, 4, 12};
  std::size_t pos = at;
  for (std::size_t part = 0; part < kWidths.size(); ++part) {
    if (part > 0) {
      if (pos >= text.size() || text[pos] != '-') return false;
      ++pos;
    }
    if (!hex_run(text, pos, kWidths[part])) return false;
    pos += kWidths[part];
  }
  return !word_after(text, pos);
}

inline bool name_in(std::string_view folded_name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), folded_name) != names.end();
}

// MAC, IPv4 and IPv6 addresses (redaction_addresses.cpp).
void find_addresses(Scan& scan);

}  // namespace sorrel::redaction_scan
