#pragma once

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace sorrel::report {

// One report file, created anew: UTF-8 without BOM, CR LF after every line. Every failure
// throws std::runtime_error naming the file; what was written before a failure stays.
class ReportFile {
 public:
  explicit ReportFile(std::string path);
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;
  ~ReportFile();

  // Writes `text` and a line end; line breaks inside `text` become CR LF too, so every line of
  // the file ends alike.
  void line(std::string_view text = {});
  // Flushes and closes; a late write failure (full disk) surfaces here.
  void close();

 private:
  [[noreturn]] void fail(const char* what) const;

  std::string path_;
  std::FILE* file_ = nullptr;
};

// "03/07/2025 02:05:09 PM": local time, 12-hour clock, AM/PM independent of the C locale.
std::string message_timestamp(std::chrono::system_clock::time_point when);

// "2025-03-07-14-05-31": local time, 24-hour clock.
std::string archive_timestamp(std::chrono::system_clock::time_point when);

// Length in characters (code points) of UTF-8 text, as column widths count it.
std::size_t character_count(std::string_view utf8);

// `text` followed by spaces up to `width` characters; never cut.
std::string pad_right(std::string_view text, std::size_t width);

}  // namespace sorrel::report
