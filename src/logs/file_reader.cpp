/*
 * Reads a regular file block by block through C stdio and words its failures. `read` sizes a
 * string around `read_into`, which tells a read error from the end of the file.
 */
#include "logs/file_reader.h"

#include <cerrno>
#include <stdexcept>
#include <system_error>

#include "common/utf8_path.h"
#include "platform/files.h"

namespace sorrel {

std::string file_error_text(int error, const std::filesystem::path& path) {
  return std::generic_category().message(error) + ": '" + utf8_from_path(path) + "'";
}

FileReader::FileReader(const std::filesystem::path& path) : path_(path) {
  int error = EIO;
  file_ = platform::open_regular_file(path, error);
  if (file_ == nullptr) {
    // No file and an error of 0 means the path is not a regular file, so there is no system reason
    // to quote.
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
  // Cut to what arrived: asking for 4096 bytes and getting 100 leaves 100.
  block.resize(read_into(block.data(), size));
  return !block.empty();
}

std::size_t FileReader::read_into(char* data, std::size_t size) {
  errno = 0;
  const std::size_t got = std::fread(data, 1, size, file_);
  // Bytes that arrived before an error are returned first; the stream's error flag stays set, so a
  // later call that gets nothing throws.
  if (got == 0 && size != 0 && std::ferror(file_) != 0) {
    const int error = errno != 0 ? errno : EIO;
    throw std::runtime_error(file_error_text(error, path_));
  }
  return got;
}

}  // namespace sorrel
