#include <algorithm>
#include <array>
#include <bit>

#include "report/redaction_scan.h"
#include "report/unicode_text.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define SORREL_ADDRESSES_SSE2 1
#endif

namespace sorrel::shapes {
namespace {

bool hex_run(std::string_view text, std::size_t at, std::size_t count) {
  if (at + count > text.size()) return false;
  for (std::size_t i = at; i < at + count; ++i) {
    if (!is_hex(text[i])) return false;
  }
  return true;
}

// 8-4-4-4-12 hexadecimal digits at `at`.
bool guid_at(std::string_view text, std::size_t at) {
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

// --- MAC and IP addresses -----------------------------------------------------------------------

// Where an address may start: not inside a word, and not the continuation of a run of groups
// ("10:40:29", "3C-A6-..."), though a label's colon may come right before it ("Address:fe80::1").
bool continues_groups(std::string_view text, std::size_t at) {
  if (at == 0) return false;
  const char before = text[at - 1];
  if (before != ':' && before != '-' && before != '.') return false;
  return at >= 2 && (is_hex(text[at - 2]) || text[at - 2] == ':' || text[at - 2] == '-' || text[at - 2] == '.');
}

// The end of an address is clear when no word goes on, and a "." or ":" after it ends a sentence
// or introduces a port rather than more groups.
bool address_ends(std::string_view text, std::size_t end, bool allow_colon_number) {
  if (word_after(text, end)) return false;
  if (end + 1 < text.size() && (text[end] == '-' || text[end] == '.' || text[end] == ':') && is_hex(text[end + 1])) {
    return allow_colon_number && text[end] == ':' && is_digit(text[end + 1]);
  }
  return true;
}

std::size_t mac_end(std::string_view text, std::size_t at) {
  // 3C-A6-2F-11-8E-D4, 3c:a6:2f:11:8e:d4
  if (at + 17 <= text.size() && (text[at + 2] == '-' || text[at + 2] == ':')) {
    const char separator = text[at + 2];
    bool ok = true;
    for (std::size_t group = 0; group < 6 && ok; ++group) {
      ok = hex_run(text, at + group * 3, 2) && (group == 5 || text[at + group * 3 + 2] == separator);
    }
    if (ok && address_ends(text, at + 17, false)) return at + 17;
  }
  // 3ca6.2f11.8ed4
  if (at + 14 <= text.size() && hex_run(text, at, 4) && text[at + 4] == '.' && hex_run(text, at + 5, 4) &&
      text[at + 9] == '.' && hex_run(text, at + 10, 4) && address_ends(text, at + 14, false)) {
    return at + 14;
  }
  // 3CA62F118ED4: digits and letters, else it is a number or a word.
  if (hex_run(text, at, 12) && !word_after(text, at + 12)) {
    bool digit = false;
    bool letter = false;
    for (std::size_t i = at; i < at + 12; ++i) (is_digit(text[i]) ? digit : letter) = true;
    if (digit && letter) return at + 12;
  }
  return npos;
}

std::size_t ipv4_end(std::string_view text, std::size_t begin, std::array<int, 4>& parts) {
  std::size_t at = begin;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (at >= text.size() || text[at] != '.') return npos;
      ++at;
    }
    const std::size_t start = at;
    int value = 0;
    while (at < text.size() && is_digit(text[at]) && at - start < 4) value = value * 10 + (text[at++] - '0');
    if (at == start || at - start > 3 || value > 255) return npos;
    parts[part] = value;
  }
  if (word_after(text, at)) return npos;
  if (at + 1 < text.size() && text[at] == '.' && is_digit(text[at + 1])) return npos;
  return at;
}

std::size_t ipv6_end(std::string_view text, std::size_t at) {
  std::size_t pos = at;
  std::size_t groups = 0;
  bool gap = false;
  bool digit = false;
  std::size_t end = npos;
  if (pos + 1 < text.size() && text[pos] == ':' && text[pos + 1] == ':') {
    gap = true;
    pos += 2;
    end = pos;
  }
  while (pos < text.size() && groups < 8) {
    std::size_t stop = pos;
    while (stop < text.size() && is_hex(text[stop]) && stop - pos <= 4) ++stop;
    const std::size_t width = stop - pos;
    if (width == 0) break;
    if (width > 4) return npos;
    // Dotted decimals first ("10.1.2.3") are no IPv6 address: no groups and no gap before them.
    if (stop < text.size() && text[stop] == '.' && groups == 0 && !gap) return npos;
    if (stop < text.size() && text[stop] == '.' && std::all_of(text.begin() + pos, text.begin() + stop, is_digit)) {
      // An IPv4 tail ("::ffff:10.1.2.3"); else the dot ends a sentence.
      std::array<int, 4> parts{};
      const std::size_t tail = ipv4_end(text, pos, parts);
      if (tail != npos) {
        groups += 2;
        digit = true;
        end = tail;
        break;
      }
    }
    for (std::size_t i = pos; i < stop; ++i) digit = digit || is_digit(text[i]);
    ++groups;
    pos = stop;
    end = pos;
    if (pos < text.size() && text[pos] == ':') {
      if (pos + 1 < text.size() && text[pos + 1] == ':') {
        if (gap) break;
        gap = true;
        pos += 2;
        end = pos;
      } else {
        ++pos;
      }
    } else {
      break;
    }
  }
  if (end == npos || !digit) return npos;
  if (gap ? (groups < 2 || groups > 7) : groups != 8) return npos;
  if (!address_ends(text, end, true)) return npos;
  return end;
}

// How many hexadecimal digits run from `at`, up to 13 (more tell nothing more).
std::size_t hex_run_length(std::string_view text, std::size_t at) {
#if defined(SORREL_ADDRESSES_SSE2)
  if (at + 16 <= text.size()) {
    // Which of the sixteen are hexadecimal digits: the first that is none ends the run.
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    const __m128i lower = _mm_or_si128(bytes, _mm_set1_epi8(0x20));  // digits stay digits
    const __m128i digit =
        _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(bytes, _mm_set1_epi8('9' + 1)));
    const __m128i letter =
        _mm_and_si128(_mm_cmpgt_epi8(lower, _mm_set1_epi8('a' - 1)), _mm_cmplt_epi8(lower, _mm_set1_epi8('f' + 1)));
    const auto hex = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(digit, letter)));
    return std::min<std::size_t>(13, static_cast<std::size_t>(std::countr_one(hex)));
  }
#endif
  std::size_t run = 0;
  while (run < 13 && at + run < text.size() && is_hex(text[at + run])) ++run;
  return run;
}

// Whether the run of hexadecimal digits at `at` and the byte after it can begin any address below:
// most numbers and words that start with a digit or "a"-"f" cannot, and cost no more.
bool may_start_address(std::string_view text, std::size_t at) {
  const std::size_t run = hex_run_length(text, at);
  const char after = at + run < text.size() ? text[at + run] : '\0';
  return (run == 8 && after == '-') ||                    // GUID
         (run == 2 && (after == '-' || after == ':')) ||  // MAC in six groups
         (run == 4 && after == '.') ||                    // MAC in three groups
         run == 12 ||                                     // MAC as one number
         (run <= 4 && after == ':') ||                    // IPv6
         (run <= 3 && after == '.');                      // IPv4
}

// The word before `at`, past separators and a registry listing's type ("DisplayVersion : (REG_SZ) ").
bool after_version_word(Scan& scan, std::size_t at) {
  const std::string_view lowered = scan.lowered;
  std::size_t pos = at;
  const std::size_t limit = at > 64 ? at - 64 : 0;
  while (pos > limit) {
    const char c = lowered[pos - 1];
    if (c == ' ' || c == '\t' || c == ':' || c == '=' || c == '"' || c == '\'' || c == '(' || c == ')') {
      --pos;
    } else if (pos >= 6 && lowered.substr(pos - 6, 6) == "reg_sz") {
      pos -= 6;
    } else {
      break;
    }
  }
  std::size_t begin = pos;
  while (begin > 0 && pos - begin < 40 && (is_ascii_letter(lowered[begin - 1]) || lowered[begin - 1] == '_')) --begin;
  const std::string_view word = lowered.substr(begin, pos - begin);
  return ends_with(word, "version") || word == "ver" || ends_with(word, "_version");
}

}  // namespace

void find_sids(Scan& scan) {
  const std::string_view text = scan.text;
  for (const std::string_view prefix : {std::string_view("s-1-5-21-"), std::string_view("s-1-12-1-")}) {
    const std::size_t prefix_size = prefix.size();
    for (const std::size_t at : scan.marks.sid_starts) {
      if (at + prefix_size > text.size() || scan.lowered[at + 1] != '-' ||
          scan.lowered.compare(at, prefix_size, prefix) != 0)
        continue;
      if (word_before(text, at)) continue;
      std::size_t end = at + prefix_size;
      while (end < text.size() && (is_digit(text[end]) || text[end] == '-')) ++end;
      while (end > at + prefix_size && text[end - 1] == '-') --end;
      if (end == at + prefix_size) continue;
      // A suffix such as "_Classes" follows the SID; its digits are the person.
      scan.out.push_back({at, end, IdentityKind::sid});
    }
  }
}

void find_addresses(Scan& scan) {
  const std::string_view text = scan.text;
  std::size_t next = 0;  // the end of the last address: no other starts inside it
  for (const std::size_t at : scan.marks.address_starts) {
    if (at < next) continue;
    const char c = text[at];
    const bool colon_start = c == ':' && at + 1 < text.size() && text[at + 1] == ':';
    if (!is_hex(c) && !colon_start) continue;
    if (!colon_start && !may_start_address(text, at)) continue;
    if (at > 0 && non_ascii(text[at - 1]) && word_before(text, at)) continue;
    const bool continuation = continues_groups(text, at);
    if (is_hex(c) && !continuation && guid_at(text, at)) {
      scan.out.push_back({at, at + 36, IdentityKind::ip, SpanRole::kept});
      next = at + 36;
      continue;
    }
    if (const std::size_t end = continuation ? npos : mac_end(text, at); end != npos) {
      scan.out.push_back({at, end, IdentityKind::mac});
      next = end;
      continue;
    }
    if (const std::size_t end = continuation ? npos : ipv6_end(text, at); end != npos) {
      scan.out.push_back({at, end, IdentityKind::ip});
      next = end;
      continue;
    }
    // Dotted decimals cannot continue a run of hexadecimal groups: "src:10.1.2.3" is an address.
    if (!is_digit(c) || (at > 0 && text[at - 1] == '.')) continue;
    std::array<int, 4> parts{};
    const std::size_t end = ipv4_end(text, at, parts);
    if (end == npos) continue;
    const bool nobody = parts[0] == 0 || parts[0] == 127 || parts[0] == 255;
    if (!nobody) {
      scan.out.push_back(
          {at, end, IdentityKind::ip, after_version_word(scan, at) ? SpanRole::kept : SpanRole::identity});
    }
    next = end;
  }
}

}  // namespace sorrel::shapes
