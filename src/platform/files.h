#pragma once

#include <cstdio>
#include <filesystem>

namespace sorrel::platform {

// Opens `path` as a C stream in `mode` ("rb", "wb"); null on failure, with errno set. Windows gets the
// wide path, so any file name opens.
std::FILE* open_file(const std::filesystem::path& path, const char* mode);

}  // namespace sorrel::platform
