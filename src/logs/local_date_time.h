#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>

namespace sorrel {

// A local date and time without time zone, to the second, in the proleptic Gregorian calendar
// with years 1 to 9999. Compared field by field.
struct LocalDateTime {
  int year = 1;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;

  auto operator<=>(const LocalDateTime&) const = default;  // NOLINT(modernize-use-nullptr): false alarm

  // The same wall-clock fields moved by `hours` (plain calendar arithmetic, no time-zone rules);
  // nullopt when the result falls outside the years 1 to 9999.
  std::optional<LocalDateTime> plus_hours(std::int64_t hours) const;

  // "YYYY-MM-DD HH:MM:SS".
  std::string to_string() const;
};

bool is_leap_year(int year);
int days_in_month(int year, int month);

// True when the fields name a real moment: the date exists and the time is 00:00:00 to 23:59:59.
bool is_valid(const LocalDateTime& value);

// The local wall-clock time of `when` with its fraction of a second dropped.
LocalDateTime local_date_time_of(std::chrono::system_clock::time_point when);

}  // namespace sorrel
