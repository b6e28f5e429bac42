/*
 * Decides whether a log line starts an entry, and turns the date-time of such a line into seconds.
 * A line first goes through a hand-written ASCII matcher, which answers header, continuation or
 * undecided; an undecided line is matched again from its start by the compiled pattern. The
 * date-time text captured there is what header_datetime_seconds later expects: it reads ASCII
 * digits at fixed places and leaves text with other characters to the user format.
 */
#include "logs/log_header.h"

#include <algorithm>
#include <string>

#include "logs/log_line.h"
#include "logs/user_datetime.h"

namespace sorrel {
namespace {

bool is_ascii_digit(unsigned char c) { return c >= '0' && c <= '9'; }
// The ASCII members of the pattern's Unicode white space.
bool is_space(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
// Setting bit 0x20 folds A-Z onto a-z, so one range test covers both cases.
bool is_word(unsigned char c) { return is_ascii_digit(c) || c == '_' || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'); }

LogLevel level_of_ascii_word(std::string_view word) {
  // Stops before the last name, "other", which is the result for any word not found anyway.
  for (std::size_t i = 0; i + 1 < LOG_LEVEL_COUNT; ++i) {
    const std::string_view name = LOG_LEVEL_NAMES[i];
    if (word.size() != name.size()) continue;
    bool same = true;
    for (std::size_t k = 0; k < word.size() && same; ++k) {
      const auto c = static_cast<unsigned char>(word[k]);
      same = ((c >= 'A' && c <= 'Z') ? c | 0x20 : c) == static_cast<unsigned char>(name[k]);
    }
    if (same) return static_cast<LogLevel>(i);
  }
  // A word with a non-ASCII letter never lowers to one of the five ASCII names.
  return LogLevel::other;
}

enum class Verdict { header, continuation, undecided };

// Walks the pattern over ASCII bytes; any byte above 0x7F on the way leaves the verdict to PCRE2,
// since it may be a Unicode digit, word character or space.
class FastMatcher {
 public:
  explicit FastMatcher(std::string_view line) : line_(line) {}

  // Consumes the line left to right through pos_, so the order of the calls is the pattern itself.
  // A matcher must not be run twice, since pos_ and undecided_ are not reset.
  Verdict run(HeaderFields& out) {
    if (!digits(2) || !literal('/') || !digits(2) || !literal('/') || !digits(2) || !spaces() || !digits(2) ||
        !literal(':') || !digits(2) || !literal(':') || !digits(2))
      return fail();
    // A view into the caller's line, not a copy: it is valid only as long as that text.
    out.datetime = line_.substr(0, pos_);
    if (!spaces() || !literal('[') || !digit_run() || !literal(']') || !literal('(') || !digit_run() || !literal(')') ||
        !spaces())
      return fail();
    out.level = LogLevel::other;
    // The level is optional: a line that ends or goes on with other ASCII text here is still a
    // header, of level other.
    if (pos_ >= line_.size() || line_[pos_] != '[') return byte(pos_) >= 0x80 ? Verdict::undecided : Verdict::header;
    const std::size_t word_start = ++pos_;
    while (pos_ < line_.size() && is_word(byte(pos_))) ++pos_;
    if (pos_ < line_.size() && byte(pos_) >= 0x80) return Verdict::undecided;
    // An empty or unclosed word keeps level other: "[error]" gives error, "[error" does not, yet
    // both lines are headers.
    if (pos_ > word_start && pos_ < line_.size() && line_[pos_] == ']')
      out.level = level_of_ascii_word(line_.substr(word_start, pos_ - word_start));
    return Verdict::header;
  }

 private:
  // Past the end this gives 0, which is no digit, space or word character and is below 0x80, so
  // the scans stop there.
  unsigned char byte(std::size_t i) const { return i < line_.size() ? static_cast<unsigned char>(line_[i]) : 0; }
  Verdict fail() const { return undecided_ ? Verdict::undecided : Verdict::continuation; }
  bool check(bool ok) {
    if (!ok && byte(pos_) >= 0x80) undecided_ = true;
    return ok;
  }
  // Needs no undecided case: a non-ASCII byte can never equal the ASCII character asked for.
  bool literal(char c) { return pos_ < line_.size() && line_[pos_] == c ? (++pos_, true) : false; }
  bool digits(int count) {
    for (int i = 0; i < count; ++i, ++pos_)
      if (!check(is_ascii_digit(byte(pos_)) && pos_ < line_.size())) return false;
    return true;
  }
  bool digit_run() {
    const std::size_t start = pos_;
    while (pos_ < line_.size() && is_ascii_digit(byte(pos_))) ++pos_;
    // A non-ASCII byte right after the run might extend it under the pattern, so even a run that
    // has digits fails here and becomes undecided.
    if (byte(pos_) >= 0x80 && pos_ < line_.size()) undecided_ = true;
    return pos_ > start && !undecided_;
  }
  bool spaces() {
    const std::size_t start = pos_;
    while (pos_ < line_.size() && is_space(byte(pos_))) ++pos_;
    if (byte(pos_) >= 0x80 && pos_ < line_.size()) undecided_ = true;
    return pos_ > start && !undecided_;
  }

  std::string_view line_;
  std::size_t pos_ = 0;
  bool undecided_ = false;
};

LogLevel level_named(std::string_view name) {
  // The position found becomes the enum value, so the names must stay in the order of LogLevel.
  const auto found = std::find(LOG_LEVEL_NAMES.begin(), LOG_LEVEL_NAMES.end(), name);
  return found == LOG_LEVEL_NAMES.end() ? LogLevel::other : static_cast<LogLevel>(found - LOG_LEVEL_NAMES.begin());
}

// Checks neither bounds nor digits; the caller must ensure both.
unsigned two_digits(std::string_view text, std::size_t at) {
  return static_cast<unsigned>(text[at] - '0') * 10 + static_cast<unsigned>(text[at + 1] - '0');
}

bool leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

unsigned month_length(int year, unsigned month) {
  static constexpr unsigned DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must already be 1 to 12, as it indexes the table.
  return month == 2 && leap_year(year) ? 29 : DAYS[month - 1];
}

}  // namespace

std::optional<std::int64_t> header_datetime_by_user_format(std::string_view text) {
  return user_datetime_seconds(text);
}

std::optional<HeaderFields> match_header_line_with_pattern(std::string_view line) {
  const auto header = match_log_header(line);
  if (!header) return std::nullopt;
  HeaderFields fields;
  fields.datetime = header->datetime;
  fields.level = level_named(level_of_word(header->level_word));
  return fields;
}

std::optional<HeaderFields> match_header_line(std::string_view line) {
  if (line.empty()) return std::nullopt;
  const auto first = static_cast<unsigned char>(line[0]);
  if (first < 0x80 && !is_ascii_digit(first)) return std::nullopt;  // most continuation lines end here
  HeaderFields header;
  switch (FastMatcher(line).run(header)) {
    case Verdict::header: return header;
    case Verdict::continuation: return std::nullopt;
    case Verdict::undecided: break;
  }
  return match_header_line_with_pattern(line);
}

std::int64_t local_seconds(int year, unsigned month, unsigned day, unsigned hour, unsigned minute, unsigned second) {
  // Days from civil (proleptic Gregorian), after H. Hinnant.
  const int y = year - (month <= 2 ? 1 : 0);
  const int era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // Months count from March as 0, which puts a leap day at the end of the year: 1 March gives 0,
  // 29 February 365.
  const unsigned doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 146097 is the days in 400 years, 719468 those from 0000-03-01 to 1970-01-01. For 2000-03-01
  // the era is 5 and doe 0, so 730485 - 719468 = 11017 days.
  const std::int64_t days = static_cast<std::int64_t>(era) * 146097 + static_cast<std::int64_t>(doe) - 719468;
  return days * 86400 + hour * 3600 + minute * 60 + second;
}

std::optional<std::int64_t> header_datetime_seconds(std::string_view text) {
  // Group 1 is always NN/NN/NN<white space>NN:NN:NN; with ASCII digits the fields sit at fixed
  // places from both ends.
  if (text.size() < 17) return std::nullopt;
  for (const char c : text) {
    // Unicode white space (or digits) between the fields: the first user format decides.
    if (static_cast<unsigned char>(c) >= 0x80) return header_datetime_by_user_format(text);
  }
  // The white space may be longer than one character, so the time is found from the end: with two
  // spaces the text has 18 bytes and the hour starts at 10.
  const std::size_t t = text.size() - 8;
  const unsigned month = two_digits(text, 0), day = two_digits(text, 3), yy = two_digits(text, 6);
  const unsigned hour = two_digits(text, t), minute = two_digits(text, t + 3), second = two_digits(text, t + 6);
  // Two-digit years turn over after 68: 68 is 2068, 69 is 1969.
  const int year = yy <= 68 ? 2000 + static_cast<int>(yy) : 1900 + static_cast<int>(yy);
  // The month is tested first, so that month_length is never called with one out of range.
  if (month < 1 || month > 12 || day < 1 || day > month_length(year, month) || hour > 23 || minute > 59 || second > 59)
    return std::nullopt;
  return local_seconds(year, month, day, hour, minute, second);
}

}  // namespace sorrel
