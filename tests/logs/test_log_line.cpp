/*
 * Checks how a line of log text is split into a time, a level and its raw text, and how the bytes
 * of a file are cut into such lines. The string tests call the matching functions directly, while
 * the file tests write bytes to a temporary folder and compare the records that come back. A
 * continuation line is a normal record with an empty datetime and level "other". A file that
 * cannot be read also yields a record, so callers get the failure as a last line of text.
 */
#include <gtest/gtest.h>

#include "log_fixtures.h"
#include "logs/log_line.h"

namespace sorrel {
namespace {

struct HeaderCase {
  const char* name;
  std::string line;
  std::string datetime;  // empty: continuation line
  // "other" is expected for continuation lines and also for headers whose level word is unknown,
  // empty or absent, so only datetime tells the two apart.
  std::string level;
};

TEST(LogLinePattern, TellsHeaderLinesFromContinuationLines) {
  // "[Warn]" is not a known level, yet the line keeps its datetime and stays a header. A blank or
  // a byte-order mark before the month makes it a continuation line, since the match starts at the
  // first byte.
  const std::vector<HeaderCase> cases = {
      {"typical", "03/14/24 09:26:53 [4120](5532) [Info] Started", "03/14/24 09:26:53", "info"},
      {"upper case level", "03/14/24 09:26:53 [1](2) [WARNING] disk", "03/14/24 09:26:53", "warning"},
      {"lower case level", "03/14/24 09:26:53 [1](2) [error] x", "03/14/24 09:26:53", "error"},
      {"debug and trace", "03/14/24 09:26:53 [1](2) [Trace]", "03/14/24 09:26:53", "trace"},
      {"unknown word", "03/14/24 09:26:53 [1](2) [Warn] x", "03/14/24 09:26:53", "other"},
      {"fatal", "03/14/24 09:26:53 [1](2) [Fatal] x", "03/14/24 09:26:53", "other"},
      {"space inside brackets", "03/14/24 09:26:53 [1](2) [In fo] x", "03/14/24 09:26:53", "other"},
      {"hyphen inside brackets", "03/14/24 09:26:53 [1](2) [in-fo] x", "03/14/24 09:26:53", "other"},
      {"empty brackets", "03/14/24 09:26:53 [1](2) [] x", "03/14/24 09:26:53", "other"},
      {"no level word", "03/14/24 09:26:53 [1](2) plain message", "03/14/24 09:26:53", "other"},
      {"tabs and wide spaces kept in group 1", "03/14/24\t 09:26:53\t[1](2)\t[Debug]x", "03/14/24\t 09:26:53", "debug"},
      {"unicode white space",
       "03/14/24\u3000"
       "09:26:53\u00a0[1](2)\u2003[Info] x",
       "03/14/24\u3000"
       "09:26:53",
       "info"},
      {"unicode digits", "\u0660\u0663/14/24 09:26:53 [\u0661](2) [Info] x", "\u0660\u0663/14/24 09:26:53", "info"},
      {"non-ascii level word", "03/14/24 09:26:53 [1](2) [Änderung] x", "03/14/24 09:26:53", "other"},
      {"four-digit year", "03/14/2024 09:26:53 [1](2) [Info] x", "", "other"},
      {"leading blank", " 03/14/24 09:26:53 [1](2) [Info] x", "", "other"},
      {"no space between ] and (", "03/14/24 09:26:53 [1] (2) [Info] x", "", "other"},
      {"no space after )", "03/14/24 09:26:53 [1](2)[Info] x", "", "other"},
      {"ends after )", "03/14/24 09:26:53 [1](2)", "", "other"},
      {"one-digit month", "3/14/24 09:26:53 [1](2) [Info] x", "", "other"},
      {"starts with a byte-order mark",
       "\xEF\xBB\xBF"
       "03/14/24 09:26:53 [1](2) [Info] x",
       "", "other"},
      {"plain text", "   at Sorrel.Auth.Connect()", "", "other"},
  };
  for (const auto& c : cases) {
    const LogLine line = make_log_line(c.line);
    EXPECT_EQ(line.datetime, c.datetime) << c.name;
    EXPECT_EQ(line.level, c.level) << c.name;
    // raw must equal the whole input, so neither a leading blank nor a byte-order mark may be
    // trimmed.
    EXPECT_EQ(line.raw, c.line) << c.name;
  }
}

TEST(LogLinePattern, LineFeedCountsAsTheSpaceAfterTheNumbers) {
  // The copy tests lines with their line feed on; a header ending right after ")" then matches.
  const auto header = match_log_header("03/14/24 09:26:53 [1](2)\n");
  // Without the line feed the same text is the "ends after )" case above, a continuation line.
  ASSERT_TRUE(header.has_value());
  EXPECT_EQ(header->datetime, "03/14/24 09:26:53");
  EXPECT_FALSE(header->level_word.has_value());
  // "." matches line breaks, so a message running over an embedded break still matches.
  EXPECT_TRUE(match_log_header("03/14/24 09:26:53 [1](2) [Info] a\nb\n").has_value());
}

TEST(LogLinePattern, TellsWhenMoreTextCouldMakeAHeader) {
  EXPECT_TRUE(could_become_log_header("03/14/24 09:2"));
  EXPECT_TRUE(could_become_log_header("03/14/24 09:26:53 [1](2)"));
  // After the year digits "20" white space has to follow, but a "2" comes, so no further text can
  // help.
  EXPECT_FALSE(could_become_log_header("03/14/2024"));
  EXPECT_FALSE(could_become_log_header("hello"));
}

TEST(ParseLogFile, ReadsEveryLineEndAndSkipsBlankLines) {
  testing::TempFolder folder;
  // The literal is split after \xBF because a hex escape takes in every hex digit that follows,
  // here the "03" of the date.
  const std::string bytes =
      "\xEF\xBB\xBF"
      "03/14/24 09:26:53 [1](2) [Info] after BOM\r\n"
      "03/14/24 09:26:54 [1](2) [Error] failed\r\n"
      "  continuation with trailing spaces  \n"
      "\n"
      " \t \r\n"
      "\u3000\n"
      "03/14/24 09:26:55 [1](2) [Debug] lone CR\r"
      "bad byte \xFF here\r\r\n"
      "no end";
  const auto file = folder.write("sorrel.log", bytes);
  // Ten pieces give six records: four are blank, one of them the empty line between the "\r" and
  // "\r\n" after "here". The 0xFF byte is dropped, which leaves two spaces, and the byte-order
  // mark stays in raw and keeps the first line from being a header.
  const std::vector<LogLine> expected = {
      {"", "other",
       "\xEF\xBB\xBF"
       "03/14/24 09:26:53 [1](2) [Info] after BOM"},
      {"03/14/24 09:26:54", "error", "03/14/24 09:26:54 [1](2) [Error] failed"},
      {"", "other", "  continuation with trailing spaces  "},
      {"03/14/24 09:26:55", "debug", "03/14/24 09:26:55 [1](2) [Debug] lone CR"},
      {"", "other", "bad byte  here"},
      {"", "other", "no end"},
  };
  EXPECT_EQ(_parse_log_file(file), expected);
  // Block boundaries anywhere (inside a CR LF pair, inside a UTF-8 sequence) change nothing.
  for (std::size_t block = 1; block <= 8; ++block) {
    // At block size 1 the byte-order mark arrives in three parts. Decoded separately they would
    // count as bad bytes, and the first line would turn into a header.
    EXPECT_EQ(_parse_log_file(file, block), expected) << "block size " << block;
  }
}

TEST(ParseLogFile, EndsWithAnErrorRecordWhenTheFileCannotBeRead) {
  testing::TempFolder folder;
  const auto missing = _parse_log_file(folder.path() / "missing.log");
  // Exactly one record is expected, neither an exception nor an empty result.
  ASSERT_EQ(missing.size(), 1U);
  EXPECT_EQ(missing[0].datetime, "");
  EXPECT_EQ(missing[0].level, "other");
  EXPECT_TRUE(missing[0].raw.starts_with("[ERROR reading log] ")) << missing[0].raw;
  EXPECT_NE(missing[0].raw.find("missing.log"), std::string::npos) << missing[0].raw;

  // A folder opens but fails on the first read: the error record still comes last.
  const auto folder_lines = _parse_log_file(folder.path());
  ASSERT_EQ(folder_lines.size(), 1U);
  EXPECT_TRUE(folder_lines[0].raw.starts_with("[ERROR reading log] ")) << folder_lines[0].raw;
}

TEST(ParseLogFile, EmptyFileGivesNoRecords) {
  testing::TempFolder folder;
  // An empty result means the file was read and had no lines, as a failed read leaves an error
  // record.
  EXPECT_TRUE(_parse_log_file(folder.write("empty.log", "")).empty());
}

}  // namespace
}  // namespace sorrel
