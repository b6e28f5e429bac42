#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace sorrel {

// First carriage return or line feed in [begin, end), or end.
const char* find_line_break(const char* begin, const char* end);

// Bit i set where p[i] is a carriage return or line feed, for i below `count` (at most 64).
std::uint64_t line_break_mask(const char* p, std::size_t count);

// First byte of [begin, end) above 0x7F, or end.
const char* find_non_ascii(const char* begin, const char* end);

// First occurrence of `needle` (ASCII, already lower case) in [begin, end), ignoring ASCII letter
// case; end when there is none. An empty needle is found at begin.
const char* find_ascii_caseless(const char* begin, const char* end, std::string_view needle);

// What a run of raw log bytes that ends with a line feed looks like to the line reader.
struct PlainTextShape {
  bool plain = false;      // all ASCII, every CR directly followed by an LF: the line breaks are the LFs
  bool crlf_only = false;  // plain, and every LF follows a CR: the text is already in CR LF form
};

// One pass over `bytes`, written so that the compiler can do it many bytes at a time.
PlainTextShape plain_text_shape(std::string_view bytes);

}  // namespace sorrel
