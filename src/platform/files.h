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

// Who may read a file we create: everyone the folder lets in, or (for a secret) only its owner's side,
// mode 0600 on POSIX and on Windows a protected ACL granting Administrators and SYSTEM alone, set at
// creation so there is no moment in which others could open it.
enum class FileAccess { Shared, Private };

// Creates `path` for binary writing only when nothing stands at that name, not even a symlink
// (O_EXCL|O_NOFOLLOW, CREATE_NEW on the link itself), so a file planted by someone else is never
// written through. Null otherwise, with `error` set to the system's error number (EEXIST when the
// name is taken).
std::FILE* create_new_file(const std::filesystem::path& path, int& error, FileAccess access = FileAccess::Shared);

// Empties the regular file at `path`, never through a symlink: for a file that cannot be removed.
// False otherwise, with `error` set (0 for "not a regular file").
bool empty_existing_file(const std::filesystem::path& path, int& error);

// The size of the open file now, as the system has it; nothing when it cannot be had.
std::optional<std::uint64_t> open_file_size(std::FILE* file);

}  // namespace sorrel::platform
