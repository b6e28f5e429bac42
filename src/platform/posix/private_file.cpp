#include "platform/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace sorrel::platform {

std::FILE* create_private_file(const std::filesystem::path& path, int& error) {
  // The mode is given at creation, so there is no moment in which others could open it.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) {
    error = errno;
    return nullptr;
  }
  // A umask cannot widen the mode, but an inherited default ACL could; set it plainly.
  if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
    error = errno;
    ::close(fd);
    ::unlink(path.c_str());
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    error = errno != 0 ? errno : EIO;
    ::close(fd);
    ::unlink(path.c_str());
  }
  return file;
}

}  // namespace sorrel::platform
