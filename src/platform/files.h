#pragma once

#include <cstdio>
#include <filesystem>

namespace sorrel::platform {

// Opens `path` as a C stream in `mode` ("rb", "wb"); null on failure, with errno set. Windows gets the
// wide path, so any file name opens.
std::FILE* open_file(const std::filesystem::path& path, const char* mode);

// Opens for binary reading only what is a regular file now: a FIFO or a device would block the open
// or every read for ever (or never end). The check and the stream see the same file. Null otherwise,
// with `error` set: the system's error number, or 0 for "not a regular file".
std::FILE* open_regular_file(const std::filesystem::path& path, int& error);

}  // namespace sorrel::platform
