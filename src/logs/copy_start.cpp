#include "logs/copy_start.h"

#include <optional>

#include "logs/log_header.h"
#include "logs/user_datetime.h"

namespace sorrel {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The seconds of "MM/DD/YY HH:MM:SS" (ASCII, one space) at the start of `line`, when it is a real
// date-time. On such a line the header pattern's date-time, if it matches at all, is exactly these
// 17 bytes: the single space is followed by a digit, so the white space run cannot be longer.
std::optional<std::int64_t> plain_datetime_at_start(std::string_view line) {
  static constexpr std::string_view shape = "00/00/00 00:00:00";
  if (line.size() < shape.size()) return std::nullopt;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    if (shape[i] == '0' ? !is_digit(line[i]) : line[i] != shape[i]) return std::nullopt;
  }
  return header_datetime_seconds(line.substr(0, shape.size()));
}

}  // namespace

CopyStartTest::CopyStartTest(const LocalDateTime& cutoff)
    : cutoff_(cutoff),
      cutoff_seconds_(local_seconds(cutoff.year, static_cast<unsigned>(cutoff.month), static_cast<unsigned>(cutoff.day),
                                    static_cast<unsigned>(cutoff.hour), static_cast<unsigned>(cutoff.minute),
                                    static_cast<unsigned>(cutoff.second))) {}

bool CopyStartTest::starts_copy(std::string_view line) const {
  if (line.empty()) return false;
  // A header starts with a digit; \d also takes non-ASCII digits, so only ASCII non-digits end here.
  const auto first = static_cast<unsigned char>(line.front());
  if (first < 0x80 && !is_digit(line.front())) return false;
  if (const auto seconds = plain_datetime_at_start(line); seconds && *seconds < cutoff_seconds_) return false;

  const auto header = match_header_line(line);
  if (!header) return false;
  if (const auto seconds = header_datetime_seconds(header->datetime)) return *seconds >= cutoff_seconds_;
  // Not an ASCII real date-time: the user date-time reader has the last word (no date is recent).
  const auto when = _parse_user_datetime(header->datetime);
  return !when || *when >= cutoff_;
}

}  // namespace sorrel
