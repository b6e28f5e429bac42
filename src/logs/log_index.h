#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "logs/log_header.h"
#include "platform/large_buffer.h"

namespace sorrel {

// A loaded product log kept as an index: the file's text once (invalid UTF-8 dropped), and per
// non-blank line its place, level and header flag; per log entry its header date-time, read once.
class LogIndex {
 public:
  static constexpr std::int64_t NO_TIME = std::numeric_limits<std::int64_t>::min();

  struct LoadOptions {
    std::size_t block_size = std::size_t{1} << 20;
    // Fraction done, now and then; false cancels the load.
    std::function<bool(double)> progress;
  };
  // Called once, when the first block of a larger file is read, with its whole lines (checked
  // text, each ending in a line break): for a first screen while the rest is read.
  using FirstLines = std::function<void(std::string_view)>;

  // The lines of the file at `path`, in file order. A failure to open or read ends the lines with
  // one "[ERROR reading log] <error>" line of level other. nullptr only when cancelled.
  static std::shared_ptr<const LogIndex> load(const std::string& path, const LoadOptions& options,
                                              const FirstLines& first_lines = {});
  static std::shared_ptr<const LogIndex> load(const std::string& path) { return load(path, LoadOptions{}); }
  // Up to `size` next bytes of a stream into `data`, 0 at its end; throws std::exception on failure.
  using Pull = std::function<std::size_t(char* data, std::size_t size)>;
  // The same from a stream (an archive entry) named `name` in messages, of which at most `budget`
  // bytes are taken, counted as they come: more ends the lines with the record "[ERROR reading log]
  // <name> read only to its first <budget> MB". `size_hint` sizes the first buffer, up to the budget.
  static std::shared_ptr<const LogIndex> load_stream(const std::string& name, const Pull& pull,
                                                     std::optional<std::size_t> size_hint, std::size_t budget,
                                                     const LoadOptions& options, const FirstLines& first_lines = {});
  // A log of one line, "[ERROR reading log] <error>" of level other: a load that could not be done.
  static std::shared_ptr<const LogIndex> error_only(const std::string& error);

  std::size_t line_count() const { return line_count_; }
  std::string_view raw(std::size_t line) const { return {text_ + starts_[line], lengths_[line]}; }
  LogLevel level(std::size_t line) const { return static_cast<LogLevel>(flags_[line] & LEVEL_MASK); }
  bool is_header(std::size_t line) const { return (flags_[line] & HEADER_FLAG) != 0; }
  std::uint64_t line_begin(std::size_t line) const { return starts_[line]; }
  std::uint64_t line_end(std::size_t line) const { return starts_[line] + lengths_[line]; }

  // Continuation lines before the first header line.
  std::size_t leading_line_count() const { return entry_count_ == 0 ? line_count() : entry_first_[0]; }
  std::size_t entry_count() const { return entry_count_; }
  std::size_t entry_first_line(std::size_t entry) const { return entry_first_[entry]; }
  std::size_t entry_end_line(std::size_t entry) const {
    return entry + 1 < entry_count_ ? entry_first_[entry + 1] : line_count();
  }
  // The header's date-time in local seconds, or NO_TIME when it names no real date and time.
  std::int64_t entry_time(std::size_t entry) const { return entry_time_[entry]; }

  const std::array<std::uint64_t, LOG_LEVEL_COUNT>& level_counts() const { return level_counts_; }
  std::size_t max_line_length() const { return max_line_length_; }
  std::string_view text() const { return {text_, text_size_}; }
  // Bytes of text and tables this version uses (room kept for a follow not counted: it is not
  // memory until written to), for the memory figure.
  std::size_t memory_bytes() const;

  // --- a followed file ---
  // Bytes of the file the load consumed, and whether its last line had no line break yet.
  std::uint64_t source_bytes() const { return source_bytes_; }
  bool ends_open() const { return ends_open_; }
  // This log with `complete_lines` (raw bytes of whole lines, each ending in a line break) after
  // it; a last line that had no line break is read again with them. The result shares this index's storage when it has
  // room and no other version has grown from it; otherwise the storage is copied once with room to grow. This index
  // stays as it is, so readers of it on other threads are undisturbed. One thread appends at a time.
  std::shared_ptr<const LogIndex> appended(std::string_view complete_lines) const;

 private:
  friend class LogIndexBuilder;
  // The text and tables, shared by the versions of one followed log; each version reads only
  // the part below its own counts, and only the newest version writes beyond them.
  struct Storage {
    LargeBuffer text;
    std::size_t text_capacity = 0;
    std::size_t text_used = 0;
    LargeTable<std::uint64_t> starts;
    LargeTable<std::uint32_t> lengths;  // a line is cut at 4 GiB
    LargeTable<std::uint8_t> flags;
    LargeTable<std::uint32_t> entry_first;
    LargeTable<std::int64_t> entry_time;
  };

  struct Feed;
  static std::shared_ptr<const LogIndex> load_feed(const Feed& feed, const LoadOptions& options,
                                                   const FirstLines& first_lines);
  static std::shared_ptr<const LogIndex> load_lines(const std::string& path, const LoadOptions& options,
                                                    const FirstLines& first_lines);
  void add_error_record(const std::string& error, std::size_t kept_text);
  // Points this version at the storage as it stands now.
  void publish();
  static constexpr std::uint8_t LEVEL_MASK = 0x07;
  static constexpr std::uint8_t HEADER_FLAG = 0x08;

  std::shared_ptr<Storage> storage_ = std::make_shared<Storage>();
  const char* text_ = nullptr;
  std::size_t text_size_ = 0;
  const std::uint64_t* starts_ = nullptr;
  const std::uint32_t* lengths_ = nullptr;
  const std::uint8_t* flags_ = nullptr;
  const std::uint32_t* entry_first_ = nullptr;
  const std::int64_t* entry_time_ = nullptr;
  std::size_t line_count_ = 0;
  std::size_t entry_count_ = 0;
  std::array<std::uint64_t, LOG_LEVEL_COUNT> level_counts_{};
  std::size_t max_line_length_ = 0;
  std::uint64_t source_bytes_ = 0;
  bool ends_open_ = false;
  std::size_t open_start_ = 0;  // where the text after the last line break begins, when ends_open_
};

}  // namespace sorrel
