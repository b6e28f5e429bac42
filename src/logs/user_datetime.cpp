/*
 * Matches typed text against a fixed table of patterns, each paired with the positions of its
 * captured fields, and turns the first match that is also a real date into numbers. The seconds
 * variant runs that same parse and only then converts, so both functions accept and refuse the
 * same texts.
 */
#include "logs/user_datetime.h"

#include <array>
#include <charconv>

#include "logs/log_header.h"
#include "logs/pcre_pattern.h"

namespace sorrel {
namespace {

enum class YearDigits { two, four };

struct UserFormat {
  PcrePattern pattern;
  // Positions of the fields among the groups; 0 where the format has no such field.
  int year, month, day, hour, minute, second;
  YearDigits year_digits;
};

// Field widths are checked by the patterns; white space is any Unicode white space.
const std::array<UserFormat, 5>& user_formats() {
  // Built on the first call, which comes from inside the parser's try block, so a pattern that
  // throws while being built yields no date. The numbers after each pattern follow the order of
  // UserFormat: 3, 1, 2 means year in group 3, month in group 1, day in group 2.
  static const std::array<UserFormat, 5> formats = {{
      {PcrePattern(R"(\s*([0-9]{1,2})/([0-9]{1,2})/([0-9]{2})\s+([0-9]{1,2}):([0-9]{1,2}):([0-9]{1,2})\s*\z)"), 3, 1, 2,
       4, 5, 6, YearDigits::two},
      {PcrePattern(R"(\s*([0-9]{1,2})/([0-9]{1,2})/([0-9]{4})\s+([0-9]{1,2}):([0-9]{1,2}):([0-9]{1,2})\s*\z)"), 3, 1, 2,
       4, 5, 6, YearDigits::four},
      {PcrePattern(R"(\s*([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})\s+([0-9]{1,2}):([0-9]{1,2}):([0-9]{1,2})\s*\z)"), 1, 2, 3,
       4, 5, 6, YearDigits::four},
      {PcrePattern(R"(\s*([0-9]{1,2})/([0-9]{1,2})/([0-9]{2})\s*\z)"), 3, 1, 2, 0, 0, 0, YearDigits::two},
      {PcrePattern(R"(\s*([0-9]{1,2})/([0-9]{1,2})/([0-9]{4})\s*\z)"), 3, 1, 2, 0, 0, 0, YearDigits::four},
  }};
  return formats;
}

int number(std::string_view digits) {
  int value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return value;
}

}  // namespace

std::optional<LocalDateTime> _parse_user_datetime(std::string_view text, bool end_of_day) {
  try {
    for (const UserFormat& format : user_formats()) {
      const auto groups = format.pattern.match_at_start(text);
      if (!groups) continue;
      // Captures count from 1, which leaves 0 free to mean an absent field, read as 0.
      const auto field = [&](int index) { return index == 0 ? 0 : number(*(*groups)[index]); };
      LocalDateTime value{field(format.year), field(format.month),  field(format.day),
                          field(format.hour), field(format.minute), field(format.second)};
      // Decided by the format, not the value: 68 becomes 2068 and 69 becomes 1969, but a typed
      // 0068 stays year 68.
      if (format.year_digits == YearDigits::two) value.year += value.year <= 68 ? 2000 : 1900;
      // Tests whether the format has an hour, so a typed 00:00:00 stays midnight even with
      // end_of_day.
      if (format.hour == 0 && end_of_day) {
        value.hour = 23;
        value.minute = 59;
        value.second = 59;
      }
      // The patterns check only widths, so 13/45/24 gets as far as this.
      if (is_valid(value)) return value;
    }
  } catch (...) {
    // Reading a typed date never fails outward; an unreadable text is simply no date.
  }
  return std::nullopt;
}

std::optional<std::int64_t> user_datetime_seconds(std::string_view text, bool end_of_day) {
  const auto value = _parse_user_datetime(text, end_of_day);
  if (!value) return std::nullopt;
  return local_seconds(value->year, static_cast<unsigned>(value->month), static_cast<unsigned>(value->day),
                       static_cast<unsigned>(value->hour), static_cast<unsigned>(value->minute),
                       static_cast<unsigned>(value->second));
}

}  // namespace sorrel
