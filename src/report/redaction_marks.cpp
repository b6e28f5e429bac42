// The pass that lowers a text and marks where the shape finders are to look.
#include <bit>

#include "report/redaction_scan.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define SORREL_MARKS_SSE2 1
#endif

namespace sorrel::shapes {
namespace {

void lower_and_mark_bytes(std::string_view text, std::size_t from, unsigned char before, char* lowered, Marks& marks) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t at = from; at < text.size(); ++at) {
    const unsigned char c = bytes[at];
    if (c < 0x80) {
      lowered[at] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
      mark_byte(marks, at, c, before);
    } else {
      lowered[at] = static_cast<char>(c);
      before = 0;
    }
  }
}

#if defined(SORREL_MARKS_SSE2)
// Offsets `at` plus each set bit of `bits`, in ascending order.
inline void push_bits(LargeTable<std::size_t>& list, std::size_t at, unsigned bits) {
  while (bits != 0) {
    list.push_back(at + static_cast<std::size_t>(std::countr_zero(bits)));
    bits &= bits - 1;
  }
}

inline __m128i in_range(__m128i v, char low, char high) {
  // Signed: bytes from 0x80 up are below every ASCII bound, so they fall in no range.
  return _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(static_cast<char>(low - 1))),
                       _mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(high + 1))));
}

inline __m128i equal(__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); }

inline unsigned bits_of(__m128i v) { return static_cast<unsigned>(_mm_movemask_epi8(v)); }
#endif

}  // namespace

void lower_and_mark_bytewise(std::string_view text, char* lowered, Marks& marks) {
  clear_marks(marks, text.size());
  lower_and_mark_bytes(text, 0, 0, lowered, marks);
}

void lower_and_mark(std::string_view text, char* lowered, Marks& marks) {
#if defined(SORREL_MARKS_SSE2)
  // Sixteen bytes at a time: each class is a mask of the block, and a start needs no word byte
  // before it, the last of the block before included.
  clear_marks(marks, text.size());
  std::size_t at = 0;
  unsigned word_before = 0;
  for (; at + 16 <= text.size(); at += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    const __m128i lower = _mm_or_si128(bytes, _mm_and_si128(in_range(bytes, 'A', 'Z'), _mm_set1_epi8(0x20)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lowered + at), lower);
    const __m128i digit = in_range(lower, '0', '9');
    const __m128i colon = equal(lower, ':');
    const unsigned word = bits_of(_mm_or_si128(_mm_or_si128(in_range(lower, 'a', 'z'), digit), equal(lower, '_')));
    const unsigned starts = ~((word << 1) | word_before) & 0xFFFF;
    word_before = word >> 15;
    push_bits(marks.address_starts, at,
              bits_of(_mm_or_si128(_mm_or_si128(digit, in_range(lower, 'a', 'f')), colon)) & starts);
    push_bits(marks.sid_starts, at, bits_of(equal(lower, 's')) & starts);
    push_bits(marks.punctuation, at, bits_of(_mm_or_si128(colon, equal(lower, '='))));
    push_bits(marks.at_signs, at, bits_of(equal(lower, '@')));
    push_bits(marks.slashes, at, bits_of(_mm_or_si128(equal(lower, '\\'), equal(lower, '/'))));
    push_bits(marks.quotes, at, bits_of(_mm_or_si128(equal(lower, '\''), equal(lower, '"'))));
  }
  lower_and_mark_bytes(text, at, static_cast<unsigned char>(word_before), lowered, marks);
#else
  lower_and_mark_bytewise(text, lowered, marks);
#endif
}

}  // namespace sorrel::shapes
