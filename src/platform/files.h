#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>

namespace sorrel::platform {

// Opens `path` as a C stream in `mode` ("rb", "wb"); null on failure, with errno set. Windows gets the
// wide path, so any file name opens.
std::FILE* open_file(const std::filesystem::path& path, const char* mode);

// Opens for binary reading only what is a regular file now: a FIFO or a device would block the open
// or every read for ever (or never end). The check and the stream see the same file. Null otherwise,
// with `error` set: the system's error number, or 0 for "not a regular file".
std::FILE* open_regular_file(const std::filesystem::path& path, int& error);

// The size of the open file now, as the system has it; nothing when it cannot be had.
std::optional<std::uint64_t> open_file_size(std::FILE* file);

}  // namespace sorrel::platform
