/*
 * POSIX file access built on open and fstat. The functions that must know the file type open first
 * and then examine the descriptor, so a name swapped in between cannot mislead them. Each stream
 * made from a descriptor takes it over; until then every failing path closes it by hand.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace sorrel::platform {

std::FILE* open_file(const std::filesystem::path& path, const char* mode) { return std::fopen(path.c_str(), mode); }

std::FILE* open_regular_file(const std::filesystem::path& path, int& error) {
  // Without blocking on the open itself: a FIFO with no writer would wait there.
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
    // A directory has a fitting system error; for a FIFO, socket or device, 0 tells the caller
    // that no call failed.
    error = S_ISDIR(info.st_mode) ? EISDIR : 0;
    ::close(fd);
    return nullptr;
  }
  // Non-blocking mode was wanted only for the open, so it is cleared before the stream is used.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  std::FILE* file = ::fdopen(fd, "rb");
  if (file == nullptr) {
    error = errno != 0 ? errno : EIO;
    ::close(fd);
  }
  return file;
}

std::FILE* create_new_file(const std::filesystem::path& path, int& error, FileAccess access) {
  const mode_t mode = access == FileAccess::Private ? S_IRUSR | S_IWUSR : 0644;
  // The umask may narrow 0644 further.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) {
    error = errno;
    return nullptr;
  }
  // A umask cannot widen the mode, but an inherited default ACL could; set a secret's plainly.
  if (access == FileAccess::Private && ::fchmod(fd, mode) != 0) {
    error = errno;
    ::close(fd);
    ::unlink(path.c_str());
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, "wb");
  // The name was created above, so it is unlinked too; otherwise an empty file would make the next
  // attempt fail with EEXIST.
  if (file == nullptr) {
    error = errno != 0 ? errno : EIO;
    ::close(fd);
    ::unlink(path.c_str());
  }
  return file;
}

bool empty_existing_file(const std::filesystem::path& path, int& error) {
  // Without O_TRUNC nothing is emptied before the type check, and without O_CREAT a missing file
  // is an error. O_NONBLOCK keeps a FIFO with no reader from holding up the open.
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return false;
  }
  struct stat info {};
  bool emptied = false;
  if (::fstat(fd, &info) != 0) {
    error = errno != 0 ? errno : EIO;
  } else if (!S_ISREG(info.st_mode)) {
    error = 0;
  } else if (::ftruncate(fd, 0) != 0) {
    error = errno != 0 ? errno : EIO;
  } else {
    emptied = true;
  }
  ::close(fd);
  return emptied;
}

// Bytes still in the stream's own buffer are not counted until flushed.
std::optional<std::uint64_t> open_file_size(std::FILE* file) {
  struct stat info {};
  if (::fstat(::fileno(file), &info) != 0 || info.st_size < 0) return std::nullopt;
  return static_cast<std::uint64_t>(info.st_size);
}

}  // namespace sorrel::platform
