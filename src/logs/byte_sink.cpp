/*
 * Writes bytes to a newly created file through C stdio and turns failed calls into exceptions.
 * Buffered data can still fail when the file is closed: `close` reports that, while the destructor
 * closes silently, so a caller who needs the outcome must call `close` first.
 */
#include "logs/byte_sink.h"

#include <cerrno>
#include <cstdio>
#include <stdexcept>

#include "common/utf8_path.h"
#include "logs/file_reader.h"
#include "platform/files.h"

namespace sorrel {
namespace {

class FileSink : public ByteSink {
 public:
  explicit FileSink(const std::filesystem::path& path) : path_(path) {
    // Into the run's own new folder: a name already taken there was planted, never written through.
    int error = 0;
    file_ = platform::create_new_file(path, error);
    errno = error;
    if (file_ == nullptr) fail();
  }
  ~FileSink() override {
    if (file_ != nullptr) std::fclose(file_);
  }
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;

  void write(std::string_view bytes) override {
    if (file_ == nullptr) throw std::runtime_error("file is closed: '" + path_text() + "'");
    // Cleared so that `fail` cannot report a stale code; if the call fails and leaves it 0, EIO
    // stands in.
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) fail();
  }
  void flush() override {
    if (file_ == nullptr) return;
    errno = 0;
    if (std::fflush(file_) != 0) fail();
  }
  void close() override {
    if (file_ == nullptr) return;
    std::FILE* file = file_;
    // Cleared before fclose, since the stream is unusable afterwards even on failure, and the
    // destructor must not close it again.
    file_ = nullptr;
    errno = 0;
    if (std::fclose(file) != 0) fail();
  }

 private:
  [[noreturn]] void fail() const { throw std::runtime_error(file_error_text(errno != 0 ? errno : EIO, path_)); }
  std::string path_text() const { return utf8_from_path(path_); }

  std::filesystem::path path_;
  std::FILE* file_ = nullptr;
};

}  // namespace

std::unique_ptr<ByteSink> create_file_sink(const std::filesystem::path& path) {
  return std::make_unique<FileSink>(path);
}

}  // namespace sorrel
