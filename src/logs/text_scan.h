#pragma once

#include <cstddef>
#include <string_view>

namespace sorrel {

// First carriage return or line feed in [begin, end), or end.
const char* find_line_break(const char* begin, const char* end);

// First occurrence of `needle` (ASCII, already lower case) in [begin, end), ignoring ASCII letter
// case; end when there is none. An empty needle is found at begin.
const char* find_ascii_caseless(const char* begin, const char* end, std::string_view needle);

// Length of the valid UTF-8 sequence at `p` (1 to 4); 0 when invalid. `truncated` is set when the
// bytes up to `end` are a valid start that the end cuts short.
std::size_t utf8_sequence_length(const unsigned char* p, const unsigned char* end, bool& truncated);

}  // namespace sorrel
