/*
 * Searches raw bytes for line breaks, non-ASCII bytes and caseless text, and classifies how a text
 * breaks its lines. With SSE2 the searches take 64 or 16 bytes per step and turn comparisons into
 * bit masks whose lowest set bit is the earliest hit; byte loops finish the tail, or do all the
 * work without SSE2. Blocks are loaded only where they lie wholly inside the range, and a search
 * without a hit returns end.
 */
#include "logs/text_scan.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define SORREL_HAVE_SSE2 1
#endif

namespace sorrel {
namespace {

bool is_letter(char c) { return c >= 'a' && c <= 'z'; }

// The needle has to be lower case, as an upper-case letter in it is compared exactly. For a
// letter, setting bit 0x20 maps 'A' (0x41) to 'a' (0x61), and no byte but these two lands there.
bool byte_matches(char byte, char lower) { return is_letter(lower) ? (byte | 0x20) == lower : byte == lower; }

bool matches_at(const char* p, std::string_view needle) {
  for (std::size_t i = 0; i < needle.size(); ++i)
    if (!byte_matches(p[i], needle[i])) return false;
  return true;
}

#ifdef SORREL_HAVE_SSE2
// Bytes of `block` equal to `lower`, letter case ignored for a letter.
unsigned caseless_mask(__m128i block, char lower) {
  if (is_letter(lower)) block = _mm_or_si128(block, _mm_set1_epi8(0x20));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(lower))));
}
#endif

}  // namespace

const char* find_line_break(const char* p, const char* end) {
#ifdef SORREL_HAVE_SSE2
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const auto mask_of = [&](const char* at) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))));
  };
  while (end - p >= 64) {
    const unsigned a = mask_of(p), b = mask_of(p + 16), c = mask_of(p + 32), d = mask_of(p + 48);
    // Joins the four masks in address order: a break at p + 20 is bit 4 of b, so bit 20 here.
    const std::uint64_t all =
        a | (b << 16) | (static_cast<std::uint64_t>(c) << 32) | (static_cast<std::uint64_t>(d) << 48);
    if (all != 0) return p + std::countr_zero(all);
    p += 64;
  }
  while (end - p >= 16) {
    if (const unsigned m = mask_of(p)) return p + std::countr_zero(m);
    p += 16;
  }
#endif
  for (; p < end; ++p)
    if (*p == '\r' || *p == '\n') return p;
  return end;
}

// Bit i stands for p[i], so count must be at most 64; a larger shift would be undefined. Counts
// below 64 take the byte loop, which reads nothing past them.
std::uint64_t line_break_mask(const char* p, std::size_t count) {
#ifdef SORREL_HAVE_SSE2
  if (count == 64) {
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const auto mask_of = [&](const char* at) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      return static_cast<std::uint64_t>(
          static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)))));
    };
    return mask_of(p) | (mask_of(p + 16) << 16) | (mask_of(p + 32) << 32) | (mask_of(p + 48) << 48);
  }
#endif
  std::uint64_t mask = 0;
  for (std::size_t i = 0; i < count; ++i)
    if (p[i] == '\r' || p[i] == '\n') mask |= std::uint64_t{1} << i;
  return mask;
}

const char* find_non_ascii(const char* p, const char* end) {
#ifdef SORREL_HAVE_SSE2
  const auto load = [](const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
  while (end - p >= 64) {
    const __m128i any = _mm_or_si128(_mm_or_si128(load(p), load(p + 16)), _mm_or_si128(load(p + 32), load(p + 48)));
    // The merged block tells that a high byte exists but not where, so the 16-byte loop finds its
    // place.
    if (_mm_movemask_epi8(any) != 0) break;
    p += 64;
  }
  while (end - p >= 16) {
    if (const unsigned m = static_cast<unsigned>(_mm_movemask_epi8(load(p)))) return p + std::countr_zero(m);
    p += 16;
  }
#endif
  for (; p < end; ++p)
    if (static_cast<unsigned char>(*p) >= 0x80) return p;
  return end;
}

const char* find_ascii_caseless(const char* begin, const char* end, std::string_view needle) {
  const std::size_t n = needle.size();
  if (n == 0) return begin;
  if (static_cast<std::size_t>(end - begin) < n) return end;
  const char* last_start = end - n;  // the last place a match can begin
  const char* p = begin;
#ifdef SORREL_HAVE_SSE2
  // Candidates must agree on the needle's first and last byte; only those are compared in full.
  const char first = needle.front(), last = needle.back();
  // At least 16 starts remain before last_start, so the last byte the tail load reads, p + n + 14,
  // is still before end. For "error", head tests 'e' at p and tail tests 'r' at p + 4.
  while (last_start - p >= 16) {
    const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 1));
    unsigned mask = caseless_mask(head, first) & caseless_mask(tail, last);
    while (mask != 0) {
      const int bit = std::countr_zero(mask);
      if (matches_at(p + bit, needle)) return p + bit;
      mask &= mask - 1;
    }
    p += 16;
  }
#endif
  for (; p <= last_start; ++p)
    if (matches_at(p, needle)) return p;
  return end;
}

PlainTextShape plain_text_shape(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  if (n == 0) return {true, true};
  // Flags gathered without branches over each pair of neighbouring bytes.
  unsigned char high = p[n - 1];
  // The loop sees only neighbouring pairs, so the outer edges are seeded here: a CR as the last
  // byte counts as lone, and an LF as the first byte counts as bare.
  unsigned char lone_cr = p[n - 1] == '\r';
  unsigned char bare_lf = p[0] == '\n';
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const unsigned char a = p[i], b = p[i + 1];
    high |= a;
    lone_cr |= static_cast<unsigned char>((a == '\r') & (b != '\n'));
    bare_lf |= static_cast<unsigned char>((b == '\n') & (a != '\r'));
  }
  // "a\nb" gives {true, false} and "a\r\nb" gives {true, true}; a lone CR or a non-ASCII byte
  // makes both false.
  const bool plain = (high & 0x80) == 0 && lone_cr == 0;
  return {plain, plain && bare_lf == 0};
}

}  // namespace sorrel
