#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace sorrel {

// Paths travel through the program as UTF-8 text. On Windows a path made from plain `char` text
// would be read in the ANSI code page, so every conversion goes through these two.
std::filesystem::path path_from_utf8(std::string_view utf8);
std::string utf8_from_path(const std::filesystem::path& path);

}  // namespace sorrel
