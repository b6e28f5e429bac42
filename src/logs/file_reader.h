#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace sorrel {

// A regular file opened for binary reading in blocks; closed when destroyed. Failures throw
// std::runtime_error whose text names the system's reason and the path; a FIFO, a device or a
// folder is refused when opened rather than read.
class FileReader {
 public:
  explicit FileReader(const std::filesystem::path& path);
  ~FileReader();
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  // Replaces `block` with up to `size` next bytes; false at the end of the file.
  bool read(std::string& block, std::size_t size);

  // Reads up to `size` next bytes into `data`; returns how many (0 at the end of the file).
  std::size_t read_into(char* data, std::size_t size);

 private:
  std::filesystem::path path_;
  std::FILE* file_ = nullptr;
};

// The text of the refusal to read something that is not a regular file.
std::string not_regular_file_text(const std::filesystem::path& path);

// The text of a failed file operation: the system's reason for `error`, then the path.
std::string file_error_text(int error, const std::filesystem::path& path);

}  // namespace sorrel
