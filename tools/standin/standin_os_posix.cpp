#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include "standin_os.h"

namespace sorrel::standin {
namespace {

void write_all(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // write may take only part of the bytes, so the loop goes on from `done`; an interrupted call
    // is repeated, and another error ends it silently.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

std::optional<std::string> environment_variable(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  return std::string(value);
}

void write_stdout(const std::string& bytes) { write_all(STDOUT_FILENO, bytes); }
void write_stderr(const std::string& bytes) { write_all(STDERR_FILENO, bytes); }

void append_to_file(const std::string& path, const std::string& text) {
  // O_APPEND makes each write land at the file's current end, even when other processes have added
  // to it since the open.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  write_all(fd, text);
  ::close(fd);
}

void update_locked_file(const std::string& path, const std::function<std::string(const std::string&)>& update) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot open " + path);
  // Waits until no other process holds the lock; closing the descriptor releases it.
  if (::flock(fd, LOCK_EX) != 0) {
    ::close(fd);
    throw std::runtime_error("cannot lock " + path);
  }
  std::string contents;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) contents.append(buffer, static_cast<std::size_t>(n));
  const std::string updated = update(contents);
  // Reading left the offset at the old end and truncating does not move it; without the seek the
  // new text would follow a gap of zero bytes.
  if (::ftruncate(fd, 0) == 0 && ::lseek(fd, 0, SEEK_SET) == 0) write_all(fd, updated);
  ::close(fd);
}

}  // namespace sorrel::standin

int main(int argc, char** argv) { return sorrel::standin::standin_main(std::vector<std::string>(argv, argv + argc)); }
