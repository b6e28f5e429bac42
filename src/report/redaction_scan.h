#pragma once

// The byte classes and the scan state the redactor's shape finders share; internal to them.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/large_buffer.h"
#include "report/redaction_patterns.h"
#include "report/unicode_text.h"

namespace sorrel::shapes {

inline constexpr std::size_t npos = std::string_view::npos;

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
constexpr bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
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

// Where the finders look, gathered with the lowering in one pass over the text, so that no finder
// reads the whole text again. Offsets in ascending order.
// Large pages back them: a line of megabytes would otherwise fault in every page of them fresh.
struct Marks {
  LargeTable<std::size_t> address_starts;  // a hexadecimal digit or ":" after no ASCII word byte
  LargeTable<std::size_t> sid_starts;      // "s" or "S" after no ASCII word byte
  LargeTable<std::size_t> punctuation;     // ":" and "="
  LargeTable<std::size_t> at_signs;        // "@"
  LargeTable<std::size_t> slashes;         // "\\" and "/"
  LargeTable<std::size_t> quotes;          // "'" and '"'
};

// Byte classes of the classifying pass. Starts count only where no ASCII word byte comes before.
inline constexpr unsigned char kAddressStart = 1;
inline constexpr unsigned char kSidStart = 2;
inline constexpr unsigned char kPunctuation = 4;
inline constexpr unsigned char kAtSign = 8;
inline constexpr unsigned char kSlash = 16;
inline constexpr unsigned char kQuote = 32;
inline constexpr unsigned char kWordByte = 64;
inline constexpr unsigned char kMarks = kAddressStart | kSidStart | kPunctuation | kAtSign | kSlash | kQuote;
inline constexpr unsigned char kMarksAfterWord = kPunctuation | kAtSign | kSlash | kQuote;
inline constexpr std::array<unsigned char, 256> kByteClass = [] {
  std::array<unsigned char, 256> classes{};
  for (std::size_t c = 0; c < 128; ++c) {
    const char byte = static_cast<char>(c);
    unsigned char cls = 0;
    if (is_hex(byte) || byte == ':') cls |= kAddressStart;
    if (byte == 's' || byte == 'S') cls |= kSidStart;
    if (byte == ':' || byte == '=') cls |= kPunctuation;
    if (byte == '@') cls |= kAtSign;
    if (byte == '\\' || byte == '/') cls |= kSlash;
    if (byte == '\'' || byte == '"') cls |= kQuote;
    if (is_ascii_letter(byte) || is_digit(byte) || byte == '_') cls |= kWordByte;
    classes[c] = cls;
  }
  return classes;
}();

// Empties the marks, with room for as many as a text of `size` bytes usually gives: a few for
// an address start in eight bytes, less of the others. Room is committed on some systems, so
// it stays a small multiple of the text; a text with more grows its lists.
inline void clear_marks(Marks& marks, std::size_t size) {
  for (LargeTable<std::size_t>* list :
       {&marks.address_starts, &marks.sid_starts, &marks.punctuation, &marks.at_signs, &marks.slashes, &marks.quotes}) {
    list->clear();
  }
  make_room(marks.address_starts, size / 8);
  make_room(marks.punctuation, size / 16);
  for (LargeTable<std::size_t>* list : {&marks.sid_starts, &marks.at_signs, &marks.slashes, &marks.quotes}) {
    make_room(*list, size / 64);
  }
}

// `lowered` (room for the text) is `text` with its ASCII letters lowered, eight bytes at a time.
inline void lower_ascii(std::string_view text, char* lowered) {
  constexpr std::uint64_t kOnes = 0x0101010101010101U;
  constexpr std::uint64_t kHigh = 0x8080808080808080U;
  std::size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + at, 8);
    // Per byte: bit 7 set where the low seven bits reach "A", and where they pass "Z"; a letter is
    // between, and an ASCII byte has bit 7 clear.
    const std::uint64_t low7 = word & ~kHigh;
    const std::uint64_t from_a = low7 + kOnes * (0x80 - 'A');
    const std::uint64_t past_z = low7 + kOnes * (0x80 - 'Z' - 1);
    const std::uint64_t upper = (from_a ^ past_z) & ~word & kHigh;
    word |= upper >> 2;
    std::memcpy(lowered + at, &word, 8);
  }
  for (; at < text.size(); ++at) {
    const auto c = static_cast<unsigned char>(text[at]);
    lowered[at] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  }
}

// The marks of each ASCII byte after a byte that is no ASCII word byte (row 0) or is one (row 1),
// with kWordByte set where the byte is a word byte itself: one look-up a byte.
inline constexpr std::array<std::array<unsigned char, 128>, 2> kMarksAfter = [] {
  std::array<std::array<unsigned char, 128>, 2> rows{};
  for (std::size_t c = 0; c < 128; ++c) {
    const unsigned char here = kByteClass[c];
    rows[0][c] = static_cast<unsigned char>((here & kMarks) | (here & kWordByte));
    rows[1][c] = static_cast<unsigned char>((here & kMarksAfterWord) | (here & kWordByte));
  }
  return rows;
}();

// Notes the ASCII byte `c` at `at` in `marks`; `before` is 1 when the byte before is an ASCII word
// byte, else 0, and becomes this one's (0 after any other byte).
inline void mark_byte(Marks& marks, std::size_t at, unsigned char c, unsigned char& before) {
  const unsigned char entry = kMarksAfter[before][c];
  before = static_cast<unsigned char>(entry >> 6);
  const unsigned char found = entry & kMarks;
  if (found == 0) return;
  if ((found & kAddressStart) != 0) marks.address_starts.push_back(at);
  if ((found & kSidStart) != 0) marks.sid_starts.push_back(at);
  if ((found & kPunctuation) != 0) marks.punctuation.push_back(at);
  if ((found & kAtSign) != 0) marks.at_signs.push_back(at);
  if ((found & kSlash) != 0) marks.slashes.push_back(at);
  if ((found & kQuote) != 0) marks.quotes.push_back(at);
}

// `lowered` (room for the text) is `text` with its ASCII letters lowered, and `marks` (replaced)
// where the finders are to look, in one pass: sixteen bytes at a time where the processor has the
// instructions for it (redaction_marks.cpp).
void lower_and_mark(std::string_view text, char* lowered, Marks& marks);
// The same a byte at a time, as every processor runs it.
void lower_and_mark_bytewise(std::string_view text, char* lowered, Marks& marks);

using Matches = LargeTable<IdentityMatch>;

struct Scan {
  std::string_view text;
  std::string_view lowered;  // ASCII letters lowered, same offsets
  const Marks& marks;
  Matches& out;
};

// find_shapes on a text classified before.
void find_shapes(std::string_view text, std::string_view lowered, const Marks& marks, Matches& found);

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
