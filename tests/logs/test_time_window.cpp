/*
 * Checks how a typed number and its unit become a time window, once as a count of hours and once
 * as a decimal string of milliseconds. Both functions get the same text, so each row shows where
 * they agree and where they part. Text that is not a whole number counts as 24 with the unit still
 * in force for the milliseconds: 1.5 with Day(s) gives 24 hours, but 24 * 86400000 = 2073600000
 * milliseconds.
 */
#include <gtest/gtest.h>

#include "logs/time_window.h"

namespace sorrel {
namespace {

struct WindowCase {
  const char* value;
  const char* unit;
  // Empty when the hours do not fit in 64 bits; the milliseconds are text, so they are still
  // expected in full.
  std::optional<std::int64_t> hours;
  const char* milliseconds;
};

TEST(TimeWindow, TurnsTheTypedTextIntoBothWindows) {
  const std::vector<WindowCase> cases = {
      {"1", "Hour(s)", 1, "3600000"},
      {"2", "Day(s)", 48, "172800000"},
      {" 3 ", "Hour(s)", 3, "10800000"},
      {"\t+5\n", "Day(s)", 120, "432000000"},
      {"007", "Hour(s)", 7, "25200000"},
      {"0", "Day(s)", 0, "0"},
      {"-0", "Hour(s)", 0, "0"},
      {"-2", "Hour(s)", -2, "-7200000"},
      {"1.5", "Day(s)", 24, "2073600000"},
      {"1.5", "Hour(s)", 24, "86400000"},
      {"", "Day(s)", 24, "2073600000"},
      {"", "Hour(s)", 24, "86400000"},
      {"2 days", "Day(s)", 24, "2073600000"},
      {"1_000", "Hour(s)", 24, "86400000"},
      {"+-1", "Hour(s)", 24, "86400000"},
      {"\u0663", "Hour(s)", 24, "86400000"},
      {"3", "minutes", 3, "10800000"},
      {"876000", "Hour(s)", 876000, "3153600000000"},
      {"123456789012345678901234567890", "Day(s)", std::nullopt, "10666666570666666657066666665696000000"},
      {"-99999999999999999999", "Hour(s)", std::nullopt, "-359999999999999999996400000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(copy_window_hours(c.value, c.unit), c.hours) << "'" << c.value << "' " << c.unit;
    EXPECT_EQ(export_window_milliseconds(c.value, c.unit), c.milliseconds) << "'" << c.value << "' " << c.unit;
  }
}

}  // namespace
}  // namespace sorrel
