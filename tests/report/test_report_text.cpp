#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "report/report_fixture.h"
#include "report/report_text.h"
#include "support/case_printing.h"

namespace sorrel::testing {
namespace {

using namespace std::chrono;

struct StampCase {
  const char* label;
  sys_seconds when;
  std::string message;
  std::string archive;
};
SORREL_PRINT_CASE_AS(StampCase, c.label)

class TimestampTest : public ReportTest, public ::testing::WithParamInterface<StampCase> {};

TEST_P(TimestampTest, TwelveHourMessageAndArchiveStamps) {
  EXPECT_EQ(report::message_timestamp(GetParam().when), GetParam().message);
  EXPECT_EQ(report::archive_timestamp(GetParam().when), GetParam().archive);
}

constexpr sys_days DAY = sys_days{March / 7 / 2025};

INSTANTIATE_TEST_SUITE_P(
    Hours, TimestampTest,
    ::testing::Values(StampCase{"Midnight", DAY + 0s, "03/07/2025 12:00:00 AM", "2025-03-07-00-00-00"},
                      StampCase{"Morning", DAY + 9h + 5min + 7s, "03/07/2025 09:05:07 AM", "2025-03-07-09-05-07"},
                      StampCase{"Noon", DAY + 12h, "03/07/2025 12:00:00 PM", "2025-03-07-12-00-00"},
                      StampCase{"Afternoon", DAY + 14h + 5min + 9s, "03/07/2025 02:05:09 PM", "2025-03-07-14-05-09"},
                      StampCase{"LastSecond", DAY + 23h + 59min + 59s, "03/07/2025 11:59:59 PM",
                                "2025-03-07-23-59-59"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ReportTextTest, LocalTimeZoneIsUsed) {
  setenv("TZ", "EST5", 1);
  tzset();
  EXPECT_EQ(report::message_timestamp(DAY + 3h), "03/06/2025 10:00:00 PM");
  setenv("TZ", "UTC0", 1);
  tzset();
}

TEST(ReportTextTest, PaddingCountsCharactersNotBytes) {
  EXPECT_EQ(report::character_count("Größe"), 5u);
  EXPECT_EQ(report::pad_right("Größe", 7), "Größe  ");
  EXPECT_EQ(report::pad_right("longer", 3), "longer");
}

class ReportFileTest : public ReportTest {};

// Every line end in the file is CR LF, whatever breaks the text itself holds.
TEST_F(ReportFileTest, EveryLineEndsWithCrLf) {
  const auto path = run_folder / "lines.txt";
  report::ReportFile file(path.string());
  file.line("plain");
  file.line();
  file.line("unix\nwindows\r\nold mac\rend");
  file.line("ä");
  file.close();
  EXPECT_EQ(read_bytes(path), "plain\r\n\r\nunix\r\nwindows\r\nold mac\r\nend\r\n\xC3\xA4\r\n");
}

}  // namespace
}  // namespace sorrel::testing
