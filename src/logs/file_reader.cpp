#include "logs/file_reader.h"

#include <cerrno>
#include <stdexcept>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "common/utf8_path.h"

namespace sorrel {
namespace {

// Opens for reading only what is a regular file now: a FIFO or a device would block the open or
// every read for ever (or never end). Without blocking on the open itself, the check and the
// stream see the same file. Null with `error` set otherwise; `error` 0 means "not a regular file".
std::FILE* open_regular_file(const std::filesystem::path& path, int& error) {
#ifdef _WIN32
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
#else
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return nullptr;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    error = errno != 0 ? errno : EIO;
    ::close(fd);
    return nullptr;
  }
  if (!S_ISREG(info.st_mode)) {
    error = S_ISDIR(info.st_mode) ? EISDIR : 0;
    ::close(fd);
    return nullptr;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  std::FILE* file = ::fdopen(fd, "rb");
  if (file == nullptr) {
    error = errno != 0 ? errno : EIO;
    ::close(fd);
  }
  return file;
#endif
}

}  // namespace

std::FILE* open_file(const std::filesystem::path& path, const char* mode) {
#ifdef _WIN32
  std::wstring wide_mode(mode, mode + std::char_traits<char>::length(mode));
  return _wfopen(path.c_str(), wide_mode.c_str());
#else
  return std::fopen(path.c_str(), mode);
#endif
}

std::string file_error_text(int error, const std::filesystem::path& path) {
  return std::generic_category().message(error) + ": '" + utf8_from_path(path) + "'";
}

FileReader::FileReader(const std::filesystem::path& path) : path_(path) {
  int error = EIO;
  file_ = open_regular_file(path, error);
  if (file_ == nullptr) {
    if (error == 0) throw std::runtime_error(not_regular_file_text(path));
    throw std::runtime_error(file_error_text(error, path));
  }
}

std::string not_regular_file_text(const std::filesystem::path& path) {
  return "not a regular file: '" + utf8_from_path(path) + "'";
}

FileReader::~FileReader() {
  if (file_ != nullptr) std::fclose(file_);
}

bool FileReader::read(std::string& block, std::size_t size) {
  block.resize(size);
  block.resize(read_into(block.data(), size));
  return !block.empty();
}

std::size_t FileReader::read_into(char* data, std::size_t size) {
  errno = 0;
  const std::size_t got = std::fread(data, 1, size, file_);
  if (got == 0 && size != 0 && std::ferror(file_) != 0) {
    const int error = errno != 0 ? errno : EIO;
    throw std::runtime_error(file_error_text(error, path_));
  }
  return got;
}

}  // namespace sorrel
