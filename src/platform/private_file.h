#pragma once

#include <cstdio>
#include <filesystem>

namespace sorrel::platform {

// Creates `path` for writing as a new file only its owner's side can read: mode 0600 on POSIX; on
// Windows a protected ACL granting Administrators and SYSTEM alone. Never opens an existing file
// or follows a symbolic link there. Null on failure, with `error` set to the system's error number.
std::FILE* create_private_file(const std::filesystem::path& path, int& error);

}  // namespace sorrel::platform
