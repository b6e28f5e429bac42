#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "logs/log_header.h"

namespace sorrel {

// A loaded product log kept as an index: the file's text once (invalid UTF-8 dropped), and per
// non-blank line its place, level and header flag; per log entry its header date-time, read once.
class LogIndex {
 public:
  static constexpr std::int64_t NO_TIME = std::numeric_limits<std::int64_t>::min();

  struct LoadOptions {
    std::size_t block_size = std::size_t{4} << 20;
    // Fraction done, now and then; false cancels the load.
    std::function<bool(double)> progress;
  };

  // The lines of the file at `path`, in file order. A failure to open or read ends the lines with
  // one "[ERROR reading log] <error>" line of level other. nullptr only when cancelled.
  static std::shared_ptr<const LogIndex> load(const std::string& path, const LoadOptions& options);
  static std::shared_ptr<const LogIndex> load(const std::string& path) { return load(path, LoadOptions{}); }
  // A log of one line, "[ERROR reading log] <error>" of level other: a load that could not be done.
  static std::shared_ptr<const LogIndex> error_only(const std::string& error);

  std::size_t line_count() const { return starts_.size(); }
  std::string_view raw(std::size_t line) const { return {text_.get() + starts_[line], lengths_[line]}; }
  LogLevel level(std::size_t line) const { return static_cast<LogLevel>(flags_[line] & LEVEL_MASK); }
  bool is_header(std::size_t line) const { return (flags_[line] & HEADER_FLAG) != 0; }
  std::uint64_t line_begin(std::size_t line) const { return starts_[line]; }
  std::uint64_t line_end(std::size_t line) const { return starts_[line] + lengths_[line]; }

  // Continuation lines before the first header line.
  std::size_t leading_line_count() const { return entry_first_.empty() ? line_count() : entry_first_.front(); }
  std::size_t entry_count() const { return entry_first_.size(); }
  std::size_t entry_first_line(std::size_t entry) const { return entry_first_[entry]; }
  std::size_t entry_end_line(std::size_t entry) const {
    return entry + 1 < entry_first_.size() ? entry_first_[entry + 1] : line_count();
  }
  // The header's date-time in local seconds, or NO_TIME when it names no real date and time.
  std::int64_t entry_time(std::size_t entry) const { return entry_time_[entry]; }

  const std::array<std::uint64_t, LOG_LEVEL_COUNT>& level_counts() const { return level_counts_; }
  std::size_t max_line_length() const { return max_line_length_; }
  std::string_view text() const { return {text_.get(), text_size_}; }
  // Bytes held by the index (text and tables), for the memory figure.
  std::size_t memory_bytes() const;

 private:
  friend class LogIndexBuilder;
  static std::shared_ptr<const LogIndex> load_lines(const std::string& path, const LoadOptions& options);
  void add_error_record(const std::string& error, std::size_t kept_text);
  static constexpr std::uint8_t LEVEL_MASK = 0x07;
  static constexpr std::uint8_t HEADER_FLAG = 0x08;

  std::unique_ptr<char[]> text_;
  std::size_t text_size_ = 0;
  std::vector<std::uint64_t> starts_;
  std::vector<std::uint32_t> lengths_;  // a line is cut at 4 GiB
  std::vector<std::uint8_t> flags_;
  std::vector<std::uint32_t> entry_first_;
  std::vector<std::int64_t> entry_time_;
  std::array<std::uint64_t, LOG_LEVEL_COUNT> level_counts_{};
  std::size_t max_line_length_ = 0;
};

}  // namespace sorrel
