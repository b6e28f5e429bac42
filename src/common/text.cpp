/*
 * Converts and cleans text that may come from outside the program. The UTF-8 readers here share
 * one pattern: ask the common decoder for a sequence length, decode only when it is not zero, and
 * otherwise consume a single byte, so that damaged input always moves forward and valid text after
 * it is still recognised.
 */
#include "common/text.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <system_error>

#include "common/utf8.h"

namespace sorrel {

std::string utf16le_to_utf8(const std::uint8_t* data, std::size_t size) {
  std::string out;
  out.reserve(size / 2);
  // Counts whole units, so an odd last byte is ignored.
  const std::size_t units = size / 2;
  for (std::size_t i = 0; i < units; ++i) {
    char32_t unit = static_cast<char32_t>(data[2 * i] | (data[2 * i + 1] << 8));
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
      const char32_t low = static_cast<char32_t>(data[2 * i + 2] | (data[2 * i + 3] << 8));
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
        append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    // Reached by a surrogate with no partner. Only this unit is replaced; the one after it is read
    // on its own next.
    if (unit >= 0xD800 && unit <= 0xDFFF) unit = 0xFFFD;
    append_utf8(out, unit);
  }
  return out;
}

std::u16string utf8_to_utf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const auto* at = reinterpret_cast<const unsigned char*>(text.data()) + pos;
    bool truncated = false;
    std::size_t length = utf8_sequence_length(at, at + (text.size() - pos), truncated);
    char32_t cp = 0xFFFD;
    if (length == 0) {
      // Each undecodable byte yields its own U+FFFD: a text ending in E2 82 gives two.
      length = 1;
    } else {
      cp = utf8_code_point(at, length);
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      // The reverse split: U+1F600 less 0x10000 is 0xF600, whose upper bits 0x3D give D83D and
      // lower bits 0x200 give DE00.
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    pos += length;
  }
  return out;
}

std::string normalize_line_ends(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out.push_back('\n');
      // Skips the LF of a pair so it is not counted twice: "a\r\n\rb" becomes "a\n\nb".
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::string trim(std::string_view text) {
  // The cast matters: std::isspace is undefined for negative values, which bytes above 0x7F can be
  // where char is signed.
  const auto is_space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && is_space(text[begin])) ++begin;
  while (end > begin && is_space(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}

std::string to_lower_ascii(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool iequals_ascii(std::string_view a, std::string_view b) {
  return a.size() == b.size() && to_lower_ascii(a) == to_lower_ascii(b);
}

std::string exception_text(const std::exception_ptr& failure) {
  try {
    // A null pointer is not rethrown, which would be undefined; it falls through to "unknown
    // failure".
    if (failure) std::rethrow_exception(failure);
  } catch (const std::bad_alloc&) {
    return std::generic_category().message(ENOMEM);
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
  }
  return "unknown failure";
}

std::string escape_for_terminal(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  char buffer[16];
  while (p < end) {
    bool truncated = false;
    const std::size_t length = utf8_sequence_length(p, end, truncated);
    if (length == 0 || truncated) {
      // Only this byte is escaped, and reading resumes at the next one.
      std::snprintf(buffer, sizeof buffer, "\\x%02X", static_cast<unsigned>(*p));
      out += buffer;
      ++p;
      continue;
    }
    const char32_t code = utf8_code_point(p, length);
    const bool control = code < 0x20 || code == 0x7F || (code >= 0x80 && code <= 0x9F);
    const bool reorders = (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
    if (control && code < 0x80) {
      std::snprintf(buffer, sizeof buffer, "\\x%02X", static_cast<unsigned>(code));
      out += buffer;
    } else if (control || reorders) {
      std::snprintf(buffer, sizeof buffer, "\\u{%04X}", static_cast<unsigned>(code));
      out += buffer;
    } else {
      out.append(reinterpret_cast<const char*>(p), length);
    }
    p += length;
  }
  return out;
}

}  // namespace sorrel
