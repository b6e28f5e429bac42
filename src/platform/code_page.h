#pragma once

#include <string>
#include <string_view>

namespace sorrel::platform {

// Whether text in the Windows code page `code_page` (1252, 437, 932, 65001, ...) can be converted here.
bool is_supported_code_page(unsigned code_page);

// Bytes in `code_page` to UTF-8; bytes the code page does not define become U+FFFD.
// Throws std::invalid_argument for a code page that is not supported.
std::string decode_code_page(std::string_view bytes, unsigned code_page);

// UTF-8 to bytes in `code_page`; characters it cannot hold become '?', as Windows writes them.
// Throws std::invalid_argument for a code page that is not supported.
std::string encode_code_page(std::string_view utf8, unsigned code_page);

}  // namespace sorrel::platform
