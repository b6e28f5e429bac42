#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sorrel {

// A whole number as the user typed it: optional sign, decimal digits, white space around.
struct WholeNumber {
  bool negative = false;
  std::string digits;  // no leading zeros; "0" for zero (which is never negative)
};

// nullopt when `text` is not a whole number (e.g. "1.5", "", "2 days").
std::optional<WholeNumber> parse_whole_number(std::string_view text);

// The product-log window in hours: n hours, n x 24 for "Day(s)", 24 when the text is not a
// whole number. nullopt when the number is too large for any cutoff in the years 1 to 9999.
std::optional<std::int64_t> copy_window_hours(std::string_view time_value, std::string_view time_unit);

// The event-log window in milliseconds, in decimal digits however long: n x 86,400,000 for
// "Day(s)", n x 3,600,000 otherwise; when the text is not a whole number, 24 of the unit.
std::string export_window_milliseconds(std::string_view time_value, std::string_view time_unit);

}  // namespace sorrel
