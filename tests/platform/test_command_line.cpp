/*
 * Checks the quoting of arguments for a Windows command line and the splitting of such a line back
 * into arguments. The two directions are tested against each other: what quote_windows_argument or
 * build_windows_command_line produces must split into the original strings. Fixed expected texts
 * are compared as well, so an error made alike in both directions still shows.
 */
#include <gtest/gtest.h>

#include "platform/command_runner.h"
#include "support/case_printing.h"

namespace sorrel::platform {
namespace {

struct QuotingCase {
  const char* argument;
  const char* quoted;
};
SORREL_PRINT_CASE_AS(QuotingCase, ::testing::PrintToString(c.argument))

class QuoteWindowsArgument : public ::testing::TestWithParam<QuotingCase> {};

TEST_P(QuoteWindowsArgument, QuotesAndSplitsBackUnchanged) {
  const auto& c = GetParam();
  EXPECT_EQ(quote_windows_argument(c.argument), c.quoted);
  const auto split = split_windows_command_line(c.quoted);
  // Exactly one argument must come back; a blank left outside quotes would give two, and an empty
  // argument without quotes none.
  ASSERT_EQ(split.size(), 1u);
  EXPECT_EQ(split[0], c.argument);
}

INSTANTIATE_TEST_SUITE_P(
    HardCases, QuoteWindowsArgument,
    ::testing::Values(QuotingCase{"plain", "plain"}, QuotingCase{"", "\"\""}, QuotingCase{"two words", "\"two words\""},
                      QuotingCase{"tab\there", "\"tab\there\""}, QuotingCase{"say \"hi\"", "\"say \\\"hi\\\"\""},
                      QuotingCase{"it's", "it's"}, QuotingCase{"'single quoted'", "\"'single quoted'\""},
                      QuotingCase{"C:\\Program Files\\", "\"C:\\Program Files\\\\\""},
                      QuotingCase{"C:\\dir\\file", "C:\\dir\\file"}, QuotingCase{"a\\\"b", "\"a\\\\\\\"b\""},
                      QuotingCase{"a\\\\\"b c", "\"a\\\\\\\\\\\"b c\""},
                      QuotingCase{"\\\\server\\share", "\\\\server\\share"},
                      QuotingCase{"-Filter \"DriveLetter='C:'\"", "\"-Filter \\\"DriveLetter='C:'\\\"\""},
                      QuotingCase{"end\\\\", "end\\\\"}, QuotingCase{"\"", "\"\\\"\""}));

TEST(BuildWindowsCommandLine, JoinsQuotedProgramAndArguments) {
  const std::vector<std::string> args{"-NoProfile", "-Command", "Get-Item 'C:\\x y' | Select \"Name\"", ""};
  const std::string line = build_windows_command_line("C:\\Windows\\System32\\my tool.exe", args);
  EXPECT_EQ(line,
            "\"C:\\Windows\\System32\\my tool.exe\" -NoProfile -Command \"Get-Item 'C:\\x y' | Select \\\"Name\\\"\" "
            "\"\"");
  auto split = split_windows_command_line(line);
  // The program and four arguments; the last one is empty and survives only because it is written
  // as a pair of quotes.
  ASSERT_EQ(split.size(), 5u);
  EXPECT_EQ(split[0], "C:\\Windows\\System32\\my tool.exe");
  EXPECT_EQ(std::vector<std::string>(split.begin() + 1, split.end()), args);
}

TEST(SplitWindowsCommandLine, FollowsTheRunTimeRules) {
  EXPECT_EQ(split_windows_command_line("  --elevated-request  "), std::vector<std::string>{"--elevated-request"});
  EXPECT_EQ(split_windows_command_line("\"C:\\app\\tool.py\" --elevated-request"),
            (std::vector<std::string>{"C:\\app\\tool.py", "--elevated-request"}));
  // Quotes inside a word switch quoting on and off without ending the argument, so its three
  // pieces join up.
  EXPECT_EQ(split_windows_command_line("a\"b c\"d"), std::vector<std::string>{"ab cd"});
  // Two double quotes in a row inside a quoted part stand for one literal quote.
  EXPECT_EQ(split_windows_command_line("\"a\"\"b\""), std::vector<std::string>{"a\"b"});
  EXPECT_TRUE(split_windows_command_line("").empty());
}

}  // namespace
}  // namespace sorrel::platform
