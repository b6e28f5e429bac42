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
  if (bytes.empty()) return {};
  const int size = static_cast<int>(bytes.size());
  const int needed = MultiByteToWideChar(code_page, 0, bytes.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(needed), L'\0');
  MultiByteToWideChar(code_page, 0, bytes.data(), size, wide.data(), needed);
  return win32::to_utf8(wide);
}

std::string encode_code_page(std::string_view utf8, unsigned code_page) {
  require_supported(code_page);
  const std::wstring wide = win32::to_wide(utf8);
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  // The code page's own default character ('?' in the Western ones) for what it cannot hold.
  const int needed = WideCharToMultiByte(code_page, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(needed), '\0');
  WideCharToMultiByte(code_page, 0, wide.data(), size, out.data(), needed, nullptr, nullptr);
  return out;
}

}  // namespace sorrel::platform
