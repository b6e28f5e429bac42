/*
 * Does calendar arithmetic on plain date and time fields and checks, prints and creates such
 * values. Moving a value by hours turns its fields into one count of seconds since 0001-01-01,
 * adds the hours and splits the sum back into fields. The two day-count helpers carry this out and
 * must keep the same day 0.
 */
#include "logs/local_date_time.h"

#include <cstdio>

#include "platform/local_time.h"

namespace sorrel {
namespace {

constexpr std::int64_t seconds_per_day = 86400;

// Days since 0001-01-01 (day 0); the civil-from-days pair below is its inverse.
std::int64_t days_from_civil(int year, int month, int day) {
  // Years are counted from March here, so that a leap day is the last day of its year and shifts
  // no month start. January and February therefore belong to the year before.
  const std::int64_t y = year - (month <= 2 ? 1 : 0);
  const std::int64_t era = y / 400;
  const std::int64_t year_of_era = y - era * 400;
  const std::int64_t month_index = month > 2 ? month - 3 : month + 9;
  // The fraction yields the days before each month counted from March: 0 for March, 31 for April,
  // 61 for May.
  const std::int64_t day_of_year = (153 * month_index + 2) / 5 + day - 1;
  const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 306;  // 306: days from 0000-03-01 to 0001-01-01
}

void civil_from_days(std::int64_t days, int& year, int& month, int& day) {
  days += 306;
  // Rounds down for negative days too: -1 gives era -1 and day_of_era 146096, where plain division
  // would give era 0.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t day_of_era = days - era * 146097;
  // Takes out the leap days before dividing, so that the last day of a leap year stays in it: day
  // 1460 gives 1459 / 365 = 3, not 4.
  const std::int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t month_index = (5 * day_of_year + 2) / 153;
  day = static_cast<int>(day_of_year - (153 * month_index + 2) / 5 + 1);
  month = static_cast<int>(month_index < 10 ? month_index + 3 : month_index - 9);
  year = static_cast<int>(year_of_era + era * 400 + (month <= 2 ? 1 : 0));
}

}  // namespace

bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
  static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Zero days makes any day from 1 up too large for a month that does not exist.
  if (month < 1 || month > 12) return 0;
  return month == 2 && is_leap_year(year) ? 29 : lengths[month - 1];
}

bool is_valid(const LocalDateTime& value) {
  return value.year >= 1 && value.year <= 9999 && value.month >= 1 && value.month <= 12 && value.day >= 1 &&
         value.day <= days_in_month(value.year, value.month) && value.hour >= 0 && value.hour <= 23 &&
         value.minute >= 0 && value.minute <= 59 && value.second >= 0 && value.second <= 59;
}

std::optional<LocalDateTime> LocalDateTime::plus_hours(std::int64_t hours) const {
  // Beyond this many hours either way no result can stay inside the years 1 to 9999.
  constexpr std::int64_t limit = 10000LL * 366 * 24;
  // This test comes first because it also keeps the multiplication by 3600 below from overflowing.
  if (hours > limit || hours < -limit) return std::nullopt;
  const std::int64_t total =
      days_from_civil(year, month, day) * seconds_per_day + hour * 3600LL + minute * 60LL + second + hours * 3600;
  std::int64_t days = total / seconds_per_day;
  std::int64_t rest = total % seconds_per_day;
  // Division rounds toward zero, so a negative total needs a day borrowed: one hour before
  // 0001-01-01 00:00 gives day 0 and rest -3600, which become day -1 and 82800, or 23:00. That day
  // lies in year 0, so the result is nullopt.
  if (rest < 0) {
    rest += seconds_per_day;
    --days;
  }
  LocalDateTime moved;
  civil_from_days(days, moved.year, moved.month, moved.day);
  if (moved.year < 1 || moved.year > 9999) return std::nullopt;
  moved.hour = static_cast<int>(rest / 3600);
  moved.minute = static_cast<int>(rest / 60 % 60);
  moved.second = static_cast<int>(rest % 60);
  return moved;
}

std::string LocalDateTime::to_string() const {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
  return text;
}

LocalDateTime local_date_time_of(std::chrono::system_clock::time_point when) {
  const std::tm local = platform::to_local_tm(when);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

}  // namespace sorrel
