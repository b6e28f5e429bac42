// The C run-time's calls, which take UTF-16 names on Windows.
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/locking.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <stdexcept>

#include "common/text.h"
#include "standin_os.h"

namespace sorrel::standin {
namespace {

std::string to_utf8(const wchar_t* wide) {
  return utf16le_to_utf8(reinterpret_cast<const std::uint8_t*>(wide), std::wcslen(wide) * sizeof(wchar_t));
}

std::wstring to_wide(const std::string& utf8) {
  const std::u16string units = utf8_to_utf16(utf8);
  return std::wstring(units.begin(), units.end());
}

void write_all(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const int n = _write(fd, bytes.data() + done, static_cast<unsigned>(bytes.size() - done));
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// An open file whose first byte is locked against the other stand-ins (the lock waits up to ten
// seconds); closing the file ends the lock.
class LockedFile {
 public:
  LockedFile(const std::string& path, int flags) {
    if (_wsopen_s(&fd_, to_wide(path).c_str(), flags | _O_CREAT | _O_BINARY | _O_NOINHERIT, _SH_DENYNO,
                  _S_IREAD | _S_IWRITE) != 0) {
      fd_ = -1;
      return;
    }
    if (_lseeki64(fd_, 0, SEEK_SET) != 0 || _locking(fd_, _LK_LOCK, 1) != 0) {
      _close(fd_);
      fd_ = -1;
    }
  }
  ~LockedFile() {
    if (fd_ < 0) return;
    _lseeki64(fd_, 0, SEEK_SET);
    _locking(fd_, _LK_UNLCK, 1);
    _close(fd_);
  }
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

}  // namespace

std::optional<std::string> environment_variable(const char* name) {
  const std::string ascii_name(name);
  const wchar_t* value = _wgetenv(std::wstring(ascii_name.begin(), ascii_name.end()).c_str());
  if (!value || !*value) return std::nullopt;
  return to_utf8(value);
}

void write_stdout(const std::string& bytes) { write_all(1, bytes); }
void write_stderr(const std::string& bytes) { write_all(2, bytes); }

void append_to_file(const std::string& path, const std::string& text) {
  // The run-time's append mode seeks and writes in two steps; the lock keeps other stand-ins out between.
  LockedFile file(path, _O_WRONLY);
  if (file.fd() < 0 || _lseeki64(file.fd(), 0, SEEK_END) < 0) return;
  write_all(file.fd(), text);
}

void update_locked_file(const std::string& path, const std::function<std::string(const std::string&)>& update) {
  LockedFile file(path, _O_RDWR);
  if (file.fd() < 0) throw std::runtime_error("cannot open and lock " + path);
  std::string contents;
  char buffer[4096];
  _lseeki64(file.fd(), 0, SEEK_SET);
  for (int n; (n = _read(file.fd(), buffer, sizeof buffer)) > 0;) contents.append(buffer, static_cast<std::size_t>(n));
  const std::string updated = update(contents);
  if (_chsize_s(file.fd(), 0) == 0 && _lseeki64(file.fd(), 0, SEEK_SET) == 0) write_all(file.fd(), updated);
}

}  // namespace sorrel::standin

// wmain: the arguments as the C run-time splits the UTF-16 command line, whatever the code page.
int wmain(int argc, wchar_t** argv) {
  // Answers go out byte for byte, as on the other systems.
  _setmode(1, _O_BINARY);
  _setmode(2, _O_BINARY);
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(sorrel::standin::to_utf8(argv[i]));
  return sorrel::standin::standin_main(arguments);
}
