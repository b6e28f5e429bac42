#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "platform/files.h"

namespace sorrel::platform {

std::FILE* open_file(const std::filesystem::path& path, const char* mode) {
  const std::wstring wide_mode(mode, mode + std::char_traits<char>::length(mode));
  return _wfopen(path.c_str(), wide_mode.c_str());
}

std::FILE* open_regular_file(const std::filesystem::path& path, int& error) {
  std::error_code status_error;
  const auto status = std::filesystem::status(path, status_error);
  if (!status_error && status.type() != std::filesystem::file_type::regular) {
    error = status.type() == std::filesystem::file_type::directory ? EISDIR : 0;
    return nullptr;
  }
  errno = 0;
  std::FILE* file = open_file(path, "rb");
  if (file == nullptr) error = errno != 0 ? errno : EIO;
  return file;
}

std::optional<std::uint64_t> open_file_size(std::FILE* file) {
  struct _stat64 info {};
  if (_fstat64(_fileno(file), &info) != 0 || info.st_size < 0) return std::nullopt;
  return static_cast<std::uint64_t>(info.st_size);
}

}  // namespace sorrel::platform
