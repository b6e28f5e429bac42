#include "logs/log_line.h"

#include <exception>

#include "logs/file_reader.h"
#include "logs/pcre_pattern.h"
#include "logs/text_decoder.h"

namespace sorrel {
namespace {

const PcrePattern& log_line_pattern() {
  static const PcrePattern pattern(LOG_LINE_RE, true);
  return pattern;
}

const PcrePattern& blank_pattern() {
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
    const unsigned char first = static_cast<unsigned char>(line.front());
    if (first < 0x80 && (first < '0' || first > '9')) return std::nullopt;
  }
  const auto groups = log_line_pattern().match_at_start(line, true);
  if (!groups) return std::nullopt;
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
  line.raw = std::move(raw);
  return line;
}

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
  std::vector<LogLine> lines;
  std::string pending;  // the line read so far, without its end
  const auto add = [&](std::string_view text) {
    if (!is_blank_line(text)) lines.push_back(make_log_line(std::string(text)));
  };
  const auto add_complete_lines = [&](const std::string& text) {
    std::size_t start = 0;
    for (std::size_t lf = text.find('\n'); lf != std::string::npos; lf = text.find('\n', start)) {
      if (pending.empty()) {
        add(std::string_view(text).substr(start, lf - start));
      } else {
        pending.append(text, start, lf - start);
        add(pending);
        pending.clear();
      }
      start = lf + 1;
    }
    pending.append(text, start);
  };
  try {
    FileReader reader(path);
    StreamingTextDecoder decoder;
    std::string block;
    std::string text;
    while (reader.read(block, block_size)) {
      text.clear();
      decoder.decode(block, text);
      add_complete_lines(text);
    }
    text.clear();
    decoder.finish(text);
    add_complete_lines(text);
    if (!pending.empty()) add(pending);
  } catch (const std::exception& failure) {
    lines.push_back({"", "other", std::string("[ERROR reading log] ") + failure.what()});
  }
  return lines;
}

}  // namespace sorrel
