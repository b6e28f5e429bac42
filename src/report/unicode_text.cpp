/*
 * Folds UTF-8 text for matching without regard to case, and tells which characters belong to
 * words. ASCII takes short paths of its own; other characters are decoded and looked up by
 * utf8proc. fold_character handles one character, and both fold_text and folded build on it, the
 * former also recording where each folded byte came from. Invalid bytes are consumed one at a
 * time, so that the loops move on.
 */
#include "report/unicode_text.h"

#include <utf8proc.h>

namespace sorrel {
namespace {

constexpr char kInvalid = static_cast<char>(0xFF);

// The character at `at` and its length; length 0 when the bytes there are not valid UTF-8.
utf8proc_int32_t decode(std::string_view text, std::size_t at, std::size_t& length) {
  utf8proc_int32_t character = -1;
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data() + at);
  const utf8proc_ssize_t read = utf8proc_iterate(bytes, static_cast<utf8proc_ssize_t>(text.size() - at), &character);
  // utf8proc_iterate returns a negative code for invalid bytes and 0 for no input; both become
  // length 0.
  length = read > 0 ? static_cast<std::size_t>(read) : 0;
  return character;
}

}  // namespace

bool is_word_character(char32_t character) {
  if (character < 0x80) {
    return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z') ||
           (character >= '0' && character <= '9') || character == '_';
  }
  // Values past the last code point are turned away before the cast to a signed type.
  if (character > 0x10FFFF) return false;
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(character))) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
    // Marks count, so a letter written as "e" and U+0308 does not split its word.
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_MC:
    case UTF8PROC_CATEGORY_ME:
    case UTF8PROC_CATEGORY_ND:
    case UTF8PROC_CATEGORY_NL:
    case UTF8PROC_CATEGORY_NO:
    case UTF8PROC_CATEGORY_PC: return true;
    default: return false;
  }
}

FoldedText fold_text(std::string_view text) {
  FoldedText out;
  fold_text(text, out);
  return out;
}

// `at` must be below text.size(), as the byte there is read at once. For "Ë", two bytes, it writes
// three, "e" and the two of U+0308, and sets `length` to 2.
std::size_t fold_character(std::string_view text, std::size_t at, char* out, std::size_t& length) {
  const auto byte = static_cast<unsigned char>(text[at]);
  if (byte < 0x80) {
    out[0] = static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + 32 : byte);
    length = 1;
    return 1;
  }
  const utf8proc_int32_t character = decode(text, at, length);
  if (length == 0) {
    out[0] = kInvalid;
    length = 1;
    return 1;
  }
  // Sixteen characters of at most four bytes each are the 64 of kMaxFoldedCharacter; raising one
  // means raising the other.
  utf8proc_int32_t mapped[16];
  int boundary = 0;
  const utf8proc_ssize_t count = utf8proc_decompose_char(
      character, mapped, 16, static_cast<utf8proc_option_t>(UTF8PROC_CASEFOLD | UTF8PROC_DECOMPOSE), &boundary);
  std::size_t written = 0;
  const auto append = [&](utf8proc_int32_t one) {
    written += static_cast<std::size_t>(utf8proc_encode_char(one, reinterpret_cast<utf8proc_uint8_t*>(out + written)));
  };
  // The count is negative on an error and above 16 when the buffer is too small; the character is
  // then kept unfolded, and `mapped` is not read.
  if (count <= 0 || count > 16) {
    append(character);
  } else {
    for (utf8proc_ssize_t i = 0; i < count; ++i) append(mapped[i]);
  }
  return written;
}

void fold_text(std::string_view text, FoldedText& out) {
  out.folded.clear();
  out.origin.clear();
  out.folded.reserve(text.size());
  // One more than the text's size, for the closing entry.
  out.origin.reserve(text.size() + 1);
  std::size_t at = 0;
  while (at < text.size()) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
      out.folded.push_back(static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + 32 : byte));
      out.origin.push_back(static_cast<std::uint32_t>(at));
      ++at;
      continue;
    }
    char folded_bytes[kMaxFoldedCharacter];
    std::size_t length = 0;
    const std::size_t written = fold_character(text, at, folded_bytes, length);
    out.folded.append(folded_bytes, written);
    // All bytes of one folding share an origin, which is how starts_character tells them apart
    // from the next character. "ZOË" gives origins 0, 1, 2, 2, 2 and the closing 4.
    out.origin.resize(out.origin.size() + written, static_cast<std::uint32_t>(at));
    at += length;
  }
  out.origin.push_back(static_cast<std::uint32_t>(text.size()));
}

std::string folded(std::string_view text) {
  // Without the origins fold_text keeps: names are folded one by one, often.
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
      out.push_back(static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + 32 : byte));
      ++at;
      continue;
    }
    char folded_bytes[kMaxFoldedCharacter];
    std::size_t length = 0;
    out.append(folded_bytes, fold_character(text, at, folded_bytes, length));
    at += length;
  }
  return out;
}

char32_t first_character(std::string_view text) {
  if (text.empty()) return 0;
  std::size_t length = 0;
  const utf8proc_int32_t character = decode(text, 0, length);
  return length == 0 ? 0xFFFD : static_cast<char32_t>(character);
}

char32_t last_character(std::string_view text) {
  if (text.empty()) return 0;
  std::size_t start = text.size() - 1;
  // A UTF-8 character has at most three continuation bytes, so the walk back stops there even in a
  // long run of invalid ones.
  for (int back = 0; back < 3 && start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80; ++back) --start;
  std::size_t length = 0;
  const utf8proc_int32_t character = decode(text, start, length);
  // The character must also reach the end: in "a" followed by a stray 0x80 the walk lands on "a",
  // which ends one byte short, so the result is U+FFFD.
  return length == 0 || start + length != text.size() ? 0xFFFD : static_cast<char32_t>(character);
}

bool word_before(std::string_view text, std::size_t at) {
  if (at == 0 || at > text.size()) return false;
  const auto byte = static_cast<unsigned char>(text[at - 1]);
  if (byte < 0x80) return is_word_character(byte);
  // Cutting the text at `at` makes the character before it the last one.
  const char32_t character = last_character(text.substr(0, at));
  return character != 0xFFFD && is_word_character(character);
}

bool word_after(std::string_view text, std::size_t at) {
  if (at >= text.size()) return false;
  const auto byte = static_cast<unsigned char>(text[at]);
  if (byte < 0x80) return is_word_character(byte);
  std::size_t length = 0;
  const utf8proc_int32_t character = decode(text, at, length);
  return length != 0 && is_word_character(static_cast<char32_t>(character));
}

bool word_character_at(std::string_view text, std::size_t at, std::size_t& length) {
  const utf8proc_int32_t character = decode(text, at, length);
  if (length == 0) {
    // A caller stepping through a text, such as WordNames::scan, adds this length and would stand
    // still on 0.
    length = 1;
    return false;
  }
  return is_word_character(static_cast<char32_t>(character));
}

}  // namespace sorrel
