/*
 * Converts text between UTF-8 and a numbered Windows code page, going through wide characters in
 * both directions. Each conversion first asks whether this system has the code page and throws
 * std::invalid_argument if it does not, before any bytes are converted.
 */
#include <windows.h>

#include <stdexcept>

#include "platform/code_page.h"
#include "platform/win32/win32_text.h"

namespace sorrel::platform {
namespace {

void require_supported(unsigned code_page) {
  if (!is_supported_code_page(code_page)) {
    throw std::invalid_argument("code page " + std::to_string(code_page) + " is not supported");
  }
}

}  // namespace

bool is_supported_code_page(unsigned code_page) { return IsValidCodePage(code_page) != 0; }

std::string decode_code_page(std::string_view bytes, unsigned code_page) {
  require_supported(code_page);
  return win32::to_utf8(win32::from_code_page(bytes, code_page));
}

std::string encode_code_page(std::string_view utf8, unsigned code_page) {
  require_supported(code_page);
  return win32::to_code_page(win32::to_wide(utf8), code_page);
}

}  // namespace sorrel::platform
