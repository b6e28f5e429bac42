#pragma once

// The byte classes and the scan state the redactor's shape finders share; internal to them.

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "report/redaction_patterns.h"
#include "report/unicode_text.h"

namespace sorrel::shapes {

inline constexpr std::size_t npos = std::string_view::npos;

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
inline bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
inline bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
inline bool non_ascii(char c) { return static_cast<unsigned char>(c) >= 0x80; }
// Bytes of a name: letters and digits of any script, and the punctuation account and host names use.
inline bool name_byte(char c) {
  return non_ascii(c) || is_ascii_letter(c) || is_digit(c) || c == '_' || c == '.' || c == '-' || c == '$';
}

// word_before, without a call for the usual ASCII byte before `at`.
inline bool word_before_fast(std::string_view text, std::size_t at) {
  if (at == 0) return false;
  const char c = text[at - 1];
  if (non_ascii(c)) return word_before(text, at);
  return is_ascii_letter(c) || is_digit(c) || c == '_';
}

inline bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

inline bool name_in(std::string_view folded_name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), folded_name) != names.end();
}

struct Scan {
  std::string_view text;
  std::string_view lowered;  // ASCII letters lowered, same offsets
  std::vector<IdentityMatch>& out;
};

// e-mail, UPN and the credentials of URLs and proxy settings (redaction_patterns.cpp)
void find_url_credentials(Scan& scan);
void find_emails(Scan& scan);
// SIDs, GUIDs, MAC and IP addresses (redaction_addresses.cpp)
void find_sids(Scan& scan);
void find_addresses(Scan& scan);
// names in context (redaction_names.cpp)
void find_profile_users(Scan& scan);
void find_accounts_and_unc_hosts(Scan& scan);
void find_labelled_values(Scan& scan);
void find_devices(Scan& scan);

}  // namespace sorrel::shapes
