#pragma once

#include <string>
#include <string_view>

namespace sorrel::platform::win32 {

// UTF-8 to the UTF-16 that the W functions take; invalid bytes become U+FFFD.
std::wstring to_wide(std::string_view utf8);

// UTF-16 from a W function to UTF-8.
std::string to_utf8(std::wstring_view wide);

// Bytes in the system's active ANSI code page to UTF-8.
std::string ansi_to_utf8(std::string_view bytes);

// Bytes in `code_page` to UTF-16; bytes the code page does not define become its default character.
std::wstring from_code_page(std::string_view bytes, unsigned code_page);

// UTF-16 to bytes in `code_page`; characters it cannot hold become its default character ('?').
std::string to_code_page(std::wstring_view wide, unsigned code_page);

// The system's description of a Win32 error code, without the trailing line end.
std::string system_error_text(unsigned long code);

}  // namespace sorrel::platform::win32
