#pragma once

#include <cstddef>
#include <string>

namespace sorrel {

// The one UTF-8 decoder: every reader of outside bytes decides validity here.

// Length of the valid UTF-8 sequence at `p` (1 to 4); 0 when invalid (overlong forms, surrogates
// and code points past U+10FFFF included). `truncated` is set when the bytes up to `end` are a
// valid start that the end cuts short. `p` must be before `end`.
std::size_t utf8_sequence_length(const unsigned char* p, const unsigned char* end, bool& truncated);

// The code point of the valid sequence of `length` bytes at `p` (a length utf8_sequence_length gave).
char32_t utf8_code_point(const unsigned char* p, std::size_t length);

// Appends the UTF-8 form of `code_point` (at most U+10FFFF) to `out`.
void append_utf8(std::string& out, char32_t code_point);

}  // namespace sorrel
