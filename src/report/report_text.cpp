/*
 * Writes report files line by line and formats the times and padded columns that go into them. A
 * ReportFile is opened by its constructor, takes any number of lines, and is ended by close(),
 * which reports late errors; the destructor closes too but drops the result. Failures meet in
 * fail(), which reads errno, so each path sets or clears it beforehand.
 */
#include "report/report_text.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "common/utf8_path.h"
#include "platform/files.h"
#include "platform/local_time.h"

namespace sorrel::report {

ReportFile::ReportFile(std::string path) : path_(std::move(path)) {
  // The run folder is new, so its reports are too; whatever stands at the name is not written through.
  int error = 0;
  file_ = platform::create_new_file(path_from_utf8(path_), error);
  if (file_ == nullptr && error == EEXIST) {
    // A report written again replaces the old one; removing a link removes the link alone. A folder
    // at the name is someone's: it stays, and the report fails naming the path.
    std::error_code ignored;
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(path_from_utf8(path_), ignored))) {
      std::filesystem::remove(path_from_utf8(path_), ignored);
      file_ = platform::create_new_file(path_from_utf8(path_), error);
    }
  }
  // With a folder at the name, error is still EEXIST from the first attempt, and the message gives
  // that reason.
  errno = error;
  if (file_ == nullptr) fail("Cannot create");
}

ReportFile::~ReportFile() {
  if (file_ != nullptr) std::fclose(file_);
}

void ReportFile::line(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      // A CR LF pair counts as one break, so "a\r\nb" stays two lines; a text ending in a break
      // yields an empty line after it.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "\r\n";
    } else {
      out.push_back(c);
    }
  }
  out += "\r\n";
  // Cleared so that fail() cannot report a reason left by an earlier call.
  errno = 0;
  if (file_ == nullptr) fail("Cannot write");
  if (std::fwrite(out.data(), 1, out.size(), file_) != out.size()) fail("Cannot write");
}

void ReportFile::close() {
  if (file_ == nullptr) return;
  errno = 0;
  if (std::fflush(file_) != 0) {
    // Saved because fclose may change errno before fail() reads it.
    const int error = errno;
    std::fclose(file_);
    file_ = nullptr;
    errno = error;
    fail("Cannot write");
  }
  std::FILE* file = file_;
  // Cleared before fclose, as the stream is gone even when that fails and the destructor must not
  // close it again.
  file_ = nullptr;
  if (std::fclose(file) != 0) fail("Cannot close");
}

void ReportFile::fail(const char* what) const {
  std::string message = std::string(what) + " " + path_;
  if (errno != 0) message += ": " + std::string(std::strerror(errno));
  throw std::runtime_error(message);
}

std::string message_timestamp(std::chrono::system_clock::time_point when) {
  const std::tm local = platform::to_local_tm(when);
  // Hours 0 and 12 both show as 12, and 14 shows as 02.
  const int hour12 = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
  std::array<char, 40> buffer{};
  std::snprintf(buffer.data(), buffer.size(), "%02d/%02d/%04d %02d:%02d:%02d %s", local.tm_mon + 1, local.tm_mday,
                local.tm_year + 1900, hour12, local.tm_min, local.tm_sec, local.tm_hour < 12 ? "AM" : "PM");
  return buffer.data();
}

std::string archive_timestamp(std::chrono::system_clock::time_point when) {
  const std::tm local = platform::to_local_tm(when);
  std::array<char, 40> buffer{};
  std::snprintf(buffer.data(), buffer.size(), "%04d-%02d-%02d-%02d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return buffer.data();
}

std::size_t character_count(std::string_view utf8) {
  std::size_t count = 0;
  for (const char c : utf8) {
    // Skips UTF-8 continuation bytes (binary 10xxxxxx): "é" is C3 A9, and only C3 counts.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

std::string pad_right(std::string_view text, std::size_t width) {
  std::string out(text);
  const std::size_t length = character_count(text);
  // The test also keeps the unsigned subtraction from wrapping when the text is wider than the
  // column.
  if (length < width) out.append(width - length, ' ');
  return out;
}

}  // namespace sorrel::report
