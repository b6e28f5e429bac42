/*
 * Checks which typed dates _parse_user_datetime accepts and what local date and time each one
 * gives. The accepted forms are month/day/year with a two-digit or four-digit year, each with or
 * without a time, and year-month-day with a time. One table holds both sides: a filled expected
 * value for accepted text and an empty one for refused text.
 */
#include <gtest/gtest.h>

#include "logs/user_datetime.h"

namespace sorrel {
namespace {

struct DateCase {
  const char* text;
  // Matters only for text without a time: 01/02/24 becomes 23:59:59 instead of 00:00:00, while
  // 2024-3-4 9:06:00 keeps its own time.
  bool end_of_day;
  std::optional<LocalDateTime> expected;
};

TEST(UserDateTime, ReadsTheFiveFormsAndRefusesEverythingElse) {
  // Two-digit years turn over between 68 and 69: 68 is 2068 and 69 is 1969. The February rows
  // follow the Gregorian rule, by which 2000 has a 29th and 1900 has none. A second of 60 is
  // refused, and so is a year-first date without a time.
  const std::vector<DateCase> cases = {
      {"03/14/24 09:26:53", false, LocalDateTime{2024, 3, 14, 9, 26, 53}},
      {"1/2/24 3:04:05", false, LocalDateTime{2024, 1, 2, 3, 4, 5}},
      {"  1/2/24   3:04:05\t", false, LocalDateTime{2024, 1, 2, 3, 4, 5}},
      {"03/14/24\t\u3000"
       "09:26:53",
       false, LocalDateTime{2024, 3, 14, 9, 26, 53}},
      {"03/14/2024 09:26:53", false, LocalDateTime{2024, 3, 14, 9, 26, 53}},
      {"2024-03-14 09:26:53", false, LocalDateTime{2024, 3, 14, 9, 26, 53}},
      {"2024-3-4 9:06:00", true, LocalDateTime{2024, 3, 4, 9, 6, 0}},
      {"01/02/24", false, LocalDateTime{2024, 1, 2, 0, 0, 0}},
      {"01/02/24", true, LocalDateTime{2024, 1, 2, 23, 59, 59}},
      {"01/02/2024", true, LocalDateTime{2024, 1, 2, 23, 59, 59}},
      {"12/31/69", false, LocalDateTime{1969, 12, 31, 0, 0, 0}},
      {"01/01/68", false, LocalDateTime{2068, 1, 1, 0, 0, 0}},
      {"01/01/00 00:00:00", false, LocalDateTime{2000, 1, 1, 0, 0, 0}},
      {"02/29/24", false, LocalDateTime{2024, 2, 29, 0, 0, 0}},
      {"02/29/2000", false, LocalDateTime{2000, 2, 29, 0, 0, 0}},
      {"23:59:59 is not a date", false, std::nullopt},
      {"02/29/23", false, std::nullopt},
      {"02/29/1900", false, std::nullopt},
      {"02/30/24", false, std::nullopt},
      {"13/01/24", false, std::nullopt},
      {"00/01/24", false, std::nullopt},
      {"01/00/24", false, std::nullopt},
      {"13/45/24 10:00:00", false, std::nullopt},
      {"01/02/24 24:00:00", false, std::nullopt},
      {"01/02/24 23:60:00", false, std::nullopt},
      {"01/02/24 23:59:60", false, std::nullopt},
      {"2024-03-14", false, std::nullopt},
      {"01/02/0000", false, std::nullopt},
      {"01/02/024", false, std::nullopt},
      {"001/02/24", false, std::nullopt},
      {"01/02/24 1:2", false, std::nullopt},
      {"01/02/2409:26:53", false, std::nullopt},
      {"01-02-24", false, std::nullopt},
      {"01/02/24 09:26:53 x", false, std::nullopt},
      {"\u0660\u0663/14/24", false, std::nullopt},
      {"", false, std::nullopt},
      {"   ", true, std::nullopt},
      {"\xFF"
       "01/02/24",
       false, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(_parse_user_datetime(c.text, c.end_of_day), c.expected) << "'" << c.text << "'";
  }
}

}  // namespace
}  // namespace sorrel
