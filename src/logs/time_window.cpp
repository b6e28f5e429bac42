#include "logs/time_window.h"

#include <algorithm>

#include "logs/pcre_pattern.h"

namespace sorrel {
namespace {

constexpr std::string_view days_unit = "Day(s)";
constexpr std::int64_t default_hours = 24;
// More hours than this (about 11,400 years) put every cutoff outside the years 1 to 9999.
constexpr std::size_t max_hour_digits = 12;

// `digits` (decimal, no sign) times `factor`, in decimal digits.
std::string multiply(const std::string& digits, std::uint32_t factor) {
  if (digits == "0") return "0";
  std::string product;
  std::uint64_t carry = 0;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    carry += static_cast<std::uint64_t>(*it - '0') * factor;
    product.push_back(static_cast<char>('0' + carry % 10));
    carry /= 10;
  }
  for (; carry > 0; carry /= 10) product.push_back(static_cast<char>('0' + carry % 10));
  std::reverse(product.begin(), product.end());
  return product;
}

}  // namespace

std::optional<WholeNumber> parse_whole_number(std::string_view text) {
  static const PcrePattern pattern(R"(\s*([+-]?)([0-9]+)\s*\z)");
  try {
    const auto groups = pattern.match_at_start(text);
    if (!groups) return std::nullopt;
    WholeNumber number;
    const std::string_view digits = *(*groups)[2];
    const std::size_t first = digits.find_first_not_of('0');
    number.digits = first == std::string_view::npos ? "0" : std::string(digits.substr(first));
    number.negative = *(*groups)[1] == "-" && number.digits != "0";
    return number;
  } catch (...) {
    return std::nullopt;  // text that is not valid UTF-8 is no number either
  }
}

std::optional<std::int64_t> copy_window_hours(std::string_view time_value, std::string_view time_unit) {
  const auto number = parse_whole_number(time_value);
  if (!number) return default_hours;
  if (number->digits.size() > max_hour_digits) return std::nullopt;
  std::int64_t hours = std::stoll(number->digits);
  if (time_unit == days_unit) hours *= 24;
  return number->negative ? -hours : hours;
}

std::string export_window_milliseconds(std::string_view time_value, std::string_view time_unit) {
  const bool days = time_unit == days_unit;
  const auto number = parse_whole_number(time_value);
  if (!number) return days ? "2073600000" : "86400000";
  const std::string product = multiply(number->digits, days ? 86400000U : 3600000U);
  return number->negative ? "-" + product : product;
}

}  // namespace sorrel
