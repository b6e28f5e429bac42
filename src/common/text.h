#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace sorrel {

// UTF-16LE bytes (as the registry stores strings) to UTF-8; unpaired surrogates become U+FFFD.
std::string utf16le_to_utf8(const std::uint8_t* data, std::size_t size);

// UTF-8 to UTF-16 code units; invalid bytes become U+FFFD.
std::u16string utf8_to_utf16(std::string_view text);

// CR LF pairs and lone CRs become LF.
std::string normalize_line_ends(std::string_view text);

std::string trim(std::string_view text);

std::string to_lower_ascii(std::string_view text);

bool iequals_ascii(std::string_view a, std::string_view b);

// A caught failure's own description: what() of a standard exception, the system's text for
// running out of memory, "unknown failure" for anything else.
std::string exception_text(const std::exception_ptr& failure);

// Outside text made safe to print on a terminal: control characters (C0, DEL, C1), the marks that
// reorder text (U+202A to U+202E, U+2066 to U+2069) and bytes that are not UTF-8 become visible
// escapes ("\x1B", "\u{202E}"); everything else stays as it is. Linear in the text.
std::string escape_for_terminal(std::string_view text);

}  // namespace sorrel
