/*
 * Converts both ways through char8_t strings, whose type tells std::filesystem that the bytes are
 * UTF-8.
 */
#include "common/utf8_path.h"

namespace sorrel {

std::filesystem::path path_from_utf8(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8_from_path(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  // Copied element by element because std::u8string has no conversion to std::string.
  return {text.begin(), text.end()};
}

}  // namespace sorrel
