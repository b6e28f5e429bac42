/*
 * Converts text between UTF-8, UTF-16 and Windows code pages, and turns Win32 error codes into
 * readable messages. The code page functions call the system converter twice, first for the length
 * and then to fill a string of that length. The conversions to UTF-8 are built on them, with ANSI
 * bytes passing through UTF-16 on the way.
 */
#include "platform/win32/win32_text.h"

#include <windows.h>

#include "common/text.h"

namespace sorrel::platform::win32 {

std::wstring to_wide(std::string_view utf8) {
  const std::u16string units = sorrel::utf8_to_utf16(utf8);
  // wchar_t is 16 bits wide on Windows, so each UTF-16 unit carries over one for one, surrogates
  // included.
  return std::wstring(units.begin(), units.end());
}

std::wstring from_code_page(std::string_view bytes, unsigned code_page) {
  // The system converter treats a length of 0 as an error, so empty input is answered here.
  if (bytes.empty()) return {};
  const int size = static_cast<int>(bytes.size());
  // Without MB_ERR_INVALID_CHARS, bytes the code page does not define become its default character.
  const int needed = MultiByteToWideChar(code_page, 0, bytes.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(needed), L'\0');
  MultiByteToWideChar(code_page, 0, bytes.data(), size, wide.data(), needed);
  return wide;
}

std::string to_code_page(std::wstring_view wide, unsigned code_page) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int needed = WideCharToMultiByte(code_page, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(needed), '\0');
  WideCharToMultiByte(code_page, 0, wide.data(), size, out.data(), needed, nullptr, nullptr);
  return out;
}

std::string to_utf8(std::wstring_view wide) { return to_code_page(wide, CP_UTF8); }

std::string ansi_to_utf8(std::string_view bytes) { return to_utf8(from_code_page(bytes, CP_ACP)); }

std::string system_error_text(unsigned long code) {
  wchar_t* buffer = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text;
  if (length != 0 && buffer != nullptr) text = sorrel::trim(to_utf8(std::wstring_view(buffer, length)));
  // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the system allocate the message, and LocalFree is its
  // matching release; the text has been copied by now.
  if (buffer != nullptr) LocalFree(buffer);
  if (text.empty()) text = "Windows error " + std::to_string(code);
  return text;
}

}  // namespace sorrel::platform::win32
