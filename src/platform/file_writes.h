#pragma once

#include <filesystem>
#include <string_view>

namespace sorrel::platform {

// Writes `bytes` into a new file at `path`; never through what stands there (see
// create_new_file). Throws std::runtime_error naming the path, also when the name is taken; a
// file it began is removed again.
void write_new_file(const std::filesystem::path& path, std::string_view bytes);

// Replaces `path` whole: writes a temporary file beside it, created exclusively, and renames it
// into place, so a reader sees the old file or the new one, and a symlink planted at either name
// is replaced, never written through. `temporary` names the temporary file; left empty, a free
// name beside `path` is taken. A temporary left at a given name (an earlier process ended there) is
// removed first. Throws std::runtime_error naming `path`.
void replace_file(const std::filesystem::path& path, std::string_view bytes,
                  const std::filesystem::path& temporary = {});

}  // namespace sorrel::platform
