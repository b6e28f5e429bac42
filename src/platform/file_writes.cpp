/*
 * Both writers create their file exclusively, pass it to write_and_close, and on failure remove
 * what they began before throwing. The replacing one adds a choice of temporary name and a final
 * rename, which happens only after the bytes were written and the file closed without error.
 */
#include "platform/file_writes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>

#include "common/utf8_path.h"
#include "platform/files.h"

namespace sorrel::platform {
namespace {

namespace fs = std::filesystem;

std::string failure_text(const char* what, const fs::path& path, int error) {
  std::string text = std::string(what) + " " + utf8_from_path(path);
  if (error != 0) text += ": " + std::string(std::strerror(error));
  return text;
}

// Writes and closes `file`; false (with `error`) on any failure.
bool write_and_close(std::FILE* file, std::string_view bytes, int& error) {
  // Cleared first so that an old errno is not reported; EIO stands in when a failing call sets
  // none.
  errno = 0;
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0;
  if (!written) error = errno != 0 ? errno : EIO;
  errno = 0;
  // Closes even after a failed write, so the stream is released, but keeps the first error. A
  // close can itself report a failed write.
  if (std::fclose(file) != 0 && written) {
    written = false;
    error = errno != 0 ? errno : EIO;
  }
  return written;
}

}  // namespace

void write_new_file(const fs::path& path, std::string_view bytes) {
  int error = 0;
  std::FILE* file = create_new_file(path, error);
  if (file == nullptr) throw std::runtime_error(failure_text("Cannot create", path, error));
  if (!write_and_close(file, bytes, error)) {
    std::error_code ignored;
    fs::remove(path, ignored);
    throw std::runtime_error(failure_text("Cannot write", path, error));
  }
}

void replace_file(const fs::path& path, std::string_view bytes, const fs::path& temporary) {
  int error = 0;
  fs::path used = temporary;
  std::FILE* file = nullptr;
  if (!used.empty()) {
    file = create_new_file(used, error);
    if (file == nullptr && error == EEXIST) {
      // Removing a symlink removes the link, never what it points to.
      std::error_code ignored;
      fs::remove(used, ignored);
      file = create_new_file(used, error);
    }
  } else {
    // Tries path.new, then path.new1 up to path.new99. Only a taken name leads to another try; a
    // missing folder, say, would fail the same way each time.
    for (int attempt = 0; attempt < 100 && file == nullptr; ++attempt) {
      used = path;
      used += ".new" + (attempt == 0 ? std::string() : std::to_string(attempt));
      file = create_new_file(used, error);
      if (file == nullptr && error != EEXIST) break;
    }
  }
  if (file == nullptr) throw std::runtime_error(failure_text("Cannot create", used, error));
  // A name found taken above leaves EEXIST here, which the check after the rename would mistake
  // for a failed write.
  error = 0;
  std::error_code renamed;
  if (write_and_close(file, bytes, error)) fs::rename(used, path, renamed);
  if (error != 0 || renamed) {
    std::error_code ignored;
    fs::remove(used, ignored);
    if (renamed) throw std::runtime_error("Cannot write " + utf8_from_path(path) + ": " + renamed.message());
    throw std::runtime_error(failure_text("Cannot write", used, error));
  }
}

}  // namespace sorrel::platform
