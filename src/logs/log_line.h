#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorrel {

// The header line pattern of the product log, applied at the start of a line only, with
// Unicode \d, \w and \s and "." matching line breaks. Groups: 1 the date-time, 2 the level
// word (optional), 3 the message.
inline constexpr std::string_view LOG_LINE_RE =
    R"(^(\d{2}/\d{2}/\d{2}\s+\d{2}:\d{2}:\d{2})\s+\[\d+\]\(\d+\)\s+(?:\[(\w+)\])?\s*(.*))";

// One line of a product log as the viewer keeps it.
struct LogLine {
  std::string datetime;  // group 1 of a header line; empty for a continuation line
  std::string level;     // "info", "debug", "warning", "trace", "error" or "other"
  std::string raw;       // the line without its terminator

  bool operator==(const LogLine&) const = default;
};

// What a header line yields: its date-time text and its level word, if it has one.
struct LogHeader {
  std::string_view datetime;
  std::optional<std::string_view> level_word;
};

// Applies LOG_LINE_RE at the start of `line` (valid UTF-8). nullopt for a continuation line.
std::optional<LogHeader> match_log_header(std::string_view line);

// True when `text` (valid UTF-8), the start of a line, is no header line yet but could be one once the rest
// of the line follows (it stops inside the date-time or the bracketed numbers).
bool could_become_log_header(std::string_view text);

// The level that a header's level word gives: the five known words in any letter case, else "other".
std::string level_of_word(std::optional<std::string_view> level_word);

// The record of one line (without its terminator).
LogLine make_log_line(std::string raw);

// True when `line` is empty or holds only white space (Unicode).
bool is_blank_line(std::string_view line);

// The records of a product log file in file order: UTF-8 with invalid bytes dropped, LF, CR LF
// or lone CR line ends, blank lines skipped. A failure to open or read the file adds one last
// record "[ERROR reading log] <error>". Never throws. A record view of the viewer's LogIndex, which
// is the one reader of the file's bytes.
std::vector<LogLine> _parse_log_file(const std::filesystem::path& path);

// The same with a chosen read block size (tests use tiny blocks to hit block boundaries).
std::vector<LogLine> _parse_log_file(const std::filesystem::path& path, std::size_t block_size);

}  // namespace sorrel
