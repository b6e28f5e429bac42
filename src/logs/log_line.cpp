/*
 * Classifies single log lines with two compiled patterns, and turns a whole file into records by
 * letting LogIndex read and split it. match_log_header is the base for single lines: make_log_line
 * passes the level word it finds to level_of_word. The file route takes levels from the index
 * instead, and matches a header again only to get its date-time text.
 */
#include "logs/log_line.h"

#include "common/utf8_path.h"
#include "logs/log_header.h"
#include "logs/log_index.h"
#include "logs/pcre_pattern.h"

namespace sorrel {
namespace {

const PcrePattern& log_line_pattern() {
  // Compiled on the first call and then shared; the language makes this first initialisation safe
  // between threads.
  static const PcrePattern pattern(LOG_LINE_RE, true);
  return pattern;
}

const PcrePattern& blank_pattern() {
  // \z accepts only the very end of the line, while $ would also match before a final newline.
  static const PcrePattern pattern(R"(\s*\z)");
  return pattern;
}

constexpr std::size_t default_block_size = 1 << 16;

bool is_ascii_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

std::optional<LogHeader> match_log_header(std::string_view line) {
  // Every header starts with two digits; most continuation lines are settled here cheaply.
  // (\d also matches non-ASCII digits, so only ASCII non-digits can be ruled out this way.)
  if (!line.empty()) {
    // Without the cast, a byte from 0x80 up could be negative where char is signed, and would be
    // taken for an ASCII non-digit.
    const unsigned char first = static_cast<unsigned char>(line.front());
    if (first < 0x80 && (first < '0' || first > '9')) return std::nullopt;
  }
  const auto groups = log_line_pattern().match_at_start(line, true);
  if (!groups) return std::nullopt;
  // Group 1 is a required part of the pattern, so a match always has it; group 2 may be unset and
  // is passed on as such.
  return LogHeader{*(*groups)[1], (*groups)[2]};
}

bool could_become_log_header(std::string_view text) { return log_line_pattern().could_match_when_extended(text, true); }

std::string level_of_word(std::optional<std::string_view> level_word) {
  if (!level_word) return "other";
  // The five names are ASCII and no non-ASCII letter lower-cases to one of their letters, so
  // ASCII lower-casing decides exactly as full Unicode lower-casing would.
  std::string lower(*level_word);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  // "WARNING" gives "warning", while a word outside the list, such as "warn", gives "other".
  for (const char* known : {"info", "debug", "warning", "trace", "error"}) {
    if (lower == known) return lower;
  }
  return "other";
}

LogLine make_log_line(std::string raw) {
  LogLine line;
  if (const auto header = match_log_header(raw)) {
    line.datetime = std::string(header->datetime);
    line.level = level_of_word(header->level_word);
  } else {
    line.level = "other";
  }
  // Moved last, because the header's views refer to the text in raw and have to be copied out
  // first.
  line.raw = std::move(raw);
  return line;
}

// An ASCII character that is not blank settles the answer at once; the pattern runs only when a
// byte beyond ASCII comes first. An empty line skips the loop and counts as blank.
bool is_blank_line(std::string_view line) {
  bool ascii = true;
  for (const char c : line) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
    if (!is_ascii_blank(c)) return false;
  }
  return ascii || blank_pattern().matches_at_start(line, true);
}

std::vector<LogLine> _parse_log_file(const std::filesystem::path& path) {
  return _parse_log_file(path, default_block_size);
}

std::vector<LogLine> _parse_log_file(const std::filesystem::path& path, std::size_t block_size) {
  LogIndex::LoadOptions options;
  options.block_size = block_size;
  const auto index = LogIndex::load(utf8_from_path(path), options);
  std::vector<LogLine> lines;
  lines.reserve(index->line_count());
  for (std::size_t line = 0; line < index->line_count(); ++line) {
    const std::string_view raw = index->raw(line);
    std::string datetime;
    if (index->is_header(line)) {
      if (const auto header = match_header_line(raw)) datetime = header->datetime;
    }
    // The text is copied because the view from the index must not outlive it. If the header match
    // gave nothing, the date-time stays empty but the index's level is kept.
    lines.push_back({std::move(datetime), std::string(log_level_name(index->level(line))), std::string(raw)});
  }
  return lines;
}

}  // namespace sorrel
