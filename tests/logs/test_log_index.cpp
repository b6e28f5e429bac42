/*
 * Checks how the bytes of a log file become an index of lines, levels and entries, from a single
 * header line up to whole files and keyword filtering. One table of header shapes goes through the
 * fast matcher, the compiled pattern and the index's own reader, which must agree; further cases
 * pin the date and time values. The load tests write exact bytes to a temporary folder and load
 * them, several with chosen block sizes, because the place where a block ends must not change the
 * lines. The others cover files that are missing, empty, shrinking or not regular, and a cancelled
 * load.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "logs/header_reader.h"
#include "logs/log_filter.h"
#include "logs/log_index.h"
#include "logs/log_line.h"
#include "support/temp_dir.h"

namespace sorrel {
namespace {

// One line and what reading it must give. When header is false the tests stop after checking that
// no header was found, so datetime and level are placeholders in those rows.
struct MatcherCase {
  const char* line;
  bool header;
  // The exact slice of the line, with the white space between date and time as written, and not
  // checked for being a real date: 13/45/24 99:99:99 is still a header.
  const char* datetime;
  // A header with an unknown, cut or absent level word gets other, so other alone does not tell a
  // header from a continuation line.
  LogLevel level;
};

// The tricky header shapes; the fast matcher must agree with the compiled pattern on each.
const MatcherCase HEADER_CASES[] = {
    {"03/14/24 09:26:53 [4120](5532) [Info] started", true, "03/14/24 09:26:53", LogLevel::info},
    {"03/14/24 09:26:53 [4120](5532) [WARNING] disk", true, "03/14/24 09:26:53", LogLevel::warning},
    {"03/14/24 09:26:53 [4120](5532) [Warn] disk", true, "03/14/24 09:26:53", LogLevel::other},
    {"03/14/24 09:26:53 [4120](5532) [In fo] split", true, "03/14/24 09:26:53", LogLevel::other},
    {"03/14/24 09:26:53 [4120](5532) [] empty", true, "03/14/24 09:26:53", LogLevel::other},
    {"03/14/24 09:26:53 [4120](5532) [err-x] hyphen", true, "03/14/24 09:26:53", LogLevel::other},
    {"03/14/24 09:26:53 [4120](5532) no level", true, "03/14/24 09:26:53", LogLevel::other},
    {"03/14/24 09:26:53 [4120](5532) [error]", true, "03/14/24 09:26:53", LogLevel::error},
    {"03/14/24 09:26:53 [4120](5532) [TRACE]x", true, "03/14/24 09:26:53", LogLevel::trace},
    {"03/14/24 09:26:53 [4120](5532) [Debug", true, "03/14/24 09:26:53", LogLevel::other},
    {"03/14/24\t \t09:26:53\t[1](2)\t[debug]", true, "03/14/24\t \t09:26:53", LogLevel::debug},
    {"13/45/24 99:99:99 [1](2) [Info] impossible date", true, "13/45/24 99:99:99", LogLevel::info},
    {"03/14/24 09:26:53 [4120](5532) [Ünïcode] word", true, "03/14/24 09:26:53", LogLevel::other},
    {"03/14/24\xC2\xA0"
     "09:26:53 [1](2) [Info] no-break space",
     true,
     "03/14/24\xC2\xA0"
     "09:26:53",
     LogLevel::info},
    {"03/14/24 09:26:53 [1](2)\xE3\x80\x80[Error] ideographic space", true, "03/14/24 09:26:53", LogLevel::error},
    {"\xD9\xA0\xD9\xA3/14/24 09:26:53 [1](2) [Info] Arabic-Indic digits", true, "\xD9\xA0\xD9\xA3/14/24 09:26:53",
     LogLevel::info},
    {"03/14/24 09:26:53 [4120](5532) [Info}", true, "03/14/24 09:26:53", LogLevel::other},
    {"03/14/24 09:26:53 [1](2) [info]", true, "03/14/24 09:26:53", LogLevel::info},
    {"03/14/24 09:26:53 [1](2) [Warning]", true, "03/14/24 09:26:53", LogLevel::warning},
    {"03/14/24 09:26:53 [1](2) [Warnin", true, "03/14/24 09:26:53", LogLevel::other},
    {"03/14/24 09:26:53 [1](2) [Infos] plural", true, "03/14/24 09:26:53", LogLevel::other},
    {"03/14/24 09:26:53 [1](2) [_INFO] underscore", true, "03/14/24 09:26:53", LogLevel::other},
    {"03/14/24 09:26:53 [1](2) [In\xC3\xB6] letter beyond ASCII", true, "03/14/24 09:26:53", LogLevel::other},
    {"03/14/24 09:26:53 [12345678](2) [Error] eight digits", true, "03/14/24 09:26:53", LogLevel::error},
    {"03/14/24 09:26:53 [1234567](7654321) [Trace] seven", true, "03/14/24 09:26:53", LogLevel::trace},
    {"03/14/24 09:26:53 [1](2)  [Error] two spaces", true, "03/14/24 09:26:53", LogLevel::error},
    {"03/14/24 09:26:53 [4\xD9\xA3](2) [Info] Arabic-Indic digit", true, "03/14/24 09:26:53", LogLevel::info},
    {"03/14/24 09:26:53 [1](2) x", true, "03/14/24 09:26:53", LogLevel::other},
    {"03/14/24 09:26:53 [1](2)", false, "", LogLevel::other},
    {"03/14/24 09:26:5 [1](2) [Info] one digit short", false, "", LogLevel::other},
    {"03/14/24 09:26:53 [4120](5532)", false, "", LogLevel::other},
    {"03/14/24 09:26:53 [4120](5532) ", true, "03/14/24 09:26:53", LogLevel::other},
    {"03/14/2024 09:26:53 [4120](5532) [Info] four-digit year", false, "", LogLevel::other},
    {" 03/14/24 09:26:53 [4120](5532) [Info] leading space", false, "", LogLevel::other},
    {"03/14/24 09:26:53 [4120] (5532) [Info] space between", false, "", LogLevel::other},
    {"03/14/24 09:26:53 [4120](5532)[Info] no space", false, "", LogLevel::other},
    {"03/14/2409:26:53 [1](2) [Info]", false, "", LogLevel::other},
    {"03/14/24 9:26:53 [1](2) [Info]", false, "", LogLevel::other},
    {"03/14/24 09:26:53 [](2) [Info]", false, "", LogLevel::other},
    {"\xEF\xBB\xBF"
     "03/14/24 09:26:53 [1](2) [Info] after a byte-order mark",
     false, "", LogLevel::other},
    {"03/14/24 09:26:53 [1](2)\x1C[Info] file separator", false, "", LogLevel::other},
    {"   at Sorrel.Module.Run()", false, "", LogLevel::other},
    {"", false, "", LogLevel::other},
};

// Both matchers are compared with the table and not merely with each other, so an error they share
// still fails.
TEST(HeaderFields, FastMatcherGivesThePatternsResults) {
  for (const auto& c : HEADER_CASES) {
    SCOPED_TRACE(c.line);
    const auto fast = match_header_line(c.line);
    const auto reference = match_header_line_with_pattern(c.line);
    ASSERT_EQ(fast.has_value(), c.header);
    ASSERT_EQ(reference.has_value(), c.header);
    // Both results are empty here, so the field checks below must not be reached.
    if (!c.header) continue;
    EXPECT_EQ(fast->datetime, c.datetime);
    EXPECT_EQ(reference->datetime, c.datetime);
    EXPECT_EQ(fast->level, c.level);
    EXPECT_EQ(reference->level, c.level);
  }
}

// The index reads the usual headers at fixed places and keeps the last header's day; it must give
// what the pattern and the first user format give, also when one reader goes through all lines.
TEST(HeaderFields, IndexReaderGivesThePatternsResults) {
  // Lives through both passes, so it carries its remembered day from row to row, and the second
  // pass begins with what the last rows of the first left behind.
  HeaderReader in_turn;
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& c : HEADER_CASES) {
      SCOPED_TRACE(c.line);
      const std::string_view line = c.line;
      // A new reader for each row has no earlier day to lean on; a difference between it and
      // in_turn points to kept state.
      HeaderReader fresh;
      HeaderReader::Header alone{}, after_others{};
      ASSERT_EQ(fresh.read(line.data(), line.size(), alone), c.header);
      ASSERT_EQ(in_turn.read(line.data(), line.size(), after_others), c.header);
      if (!c.header) continue;
      // A header whose date or time is impossible is still a header, but its time is NO_TIME. The
      // row 13/45/24 99:99:99 takes this path.
      const auto seconds = header_datetime_seconds(c.datetime).value_or(HeaderReader::NO_TIME);
      EXPECT_EQ(alone.level, c.level);
      EXPECT_EQ(after_others.level, c.level);
      EXPECT_EQ(alone.seconds, seconds);
      EXPECT_EQ(after_others.seconds, seconds);
    }
  }
}

// Days that change, come back, or name no real day, in the order a log could hold them.
TEST(HeaderFields, IndexReaderKeepsNoStaleDay) {
  // The order of the rows is part of the test. 02/29/24 is followed by 02/29/23, which has no such
  // day, then by 02/29/24 again with a bad hour and with a good one, so a day kept too long or a
  // failure remembered too long gives a wrong value.
  const struct {
    const char* line;
    std::int64_t seconds;
  } days[] = {
      {"02/29/24 23:59:59 [1](2) [Info] leap day", local_seconds(2024, 2, 29, 23, 59, 59)},
      {"02/29/24 00:00:01 [1](2) [Info] same day", local_seconds(2024, 2, 29, 0, 0, 1)},
      {"02/29/23 00:00:01 [1](2) [Info] no leap day", HeaderReader::NO_TIME},
      {"02/29/23 00:00:02 [1](2) [Info] still none", HeaderReader::NO_TIME},
      {"02/29/24 24:00:00 [1](2) [Info] no such hour", HeaderReader::NO_TIME},
      {"02/29/24 12:00:00 [1](2) [Info] back again", local_seconds(2024, 2, 29, 12, 0, 0)},
      {"03/01/68 12:00:00 [1](2) [Info] last year read in the 2000s", local_seconds(2068, 3, 1, 12, 0, 0)},
      {"03/01/69 12:00:00 [1](2) [Info] first year read in the 1900s", local_seconds(1969, 3, 1, 12, 0, 0)},
      {"12/31/99 23:59:60 [1](2) [Info] leap second", HeaderReader::NO_TIME},
  };
  // One reader for the whole table; a new one for each row would have nothing stale to keep.
  HeaderReader reader;
  for (const auto& day : days) {
    SCOPED_TRACE(day.line);
    HeaderReader::Header header{};
    // Reading succeeds for the impossible days too, since only the seconds show that there is no
    // valid time.
    ASSERT_TRUE(reader.read(day.line, std::strlen(day.line), header));
    EXPECT_EQ(header.seconds, day.seconds);
  }
}

TEST(HeaderFields, DateTimeReadWithTheFirstUserFormat) {
  // The month comes first: 01/02/24 is 2 January, not 1 February.
  EXPECT_EQ(header_datetime_seconds("01/02/24 03:04:05"), local_seconds(2024, 1, 2, 3, 4, 5));
  EXPECT_EQ(header_datetime_seconds("12/31/69 23:59:59"), local_seconds(1969, 12, 31, 23, 59, 59));
  EXPECT_EQ(header_datetime_seconds("02/29/24\t 00:00:00"), local_seconds(2024, 2, 29, 0, 0, 0));
  // Unicode white space, which the header pattern accepts, reads as the first user format reads it.
  EXPECT_EQ(header_datetime_seconds("01/02/24\u3000 03:04:05"), local_seconds(2024, 1, 2, 3, 4, 5));
  EXPECT_EQ(header_datetime_seconds("01/02/24\u00A003:04:05"), local_seconds(2024, 1, 2, 3, 4, 5));
  EXPECT_EQ(header_datetime_seconds("01/02/24\u2028\u200A03:04:05"), local_seconds(2024, 1, 2, 3, 4, 5));
  // Each text has one part out of range: month 13 or 0, day 30 or 29 in a February that lacks it,
  // day 0, hour 24, minute 60, second 60.
  for (const char* bad : {"13/01/24 00:00:00", "02/30/24 00:00:00", "02/29/23 00:00:00", "00/10/24 00:00:00",
                          "01/00/24 00:00:00", "01/01/24 24:00:00", "01/01/24 00:60:00", "01/01/24 00:00:60"})
    EXPECT_FALSE(header_datetime_seconds(bad).has_value()) << bad;
}

// Gives each test its own temporary folder, a way to put exact bytes into a file there, and the
// index's lines as plain strings for comparison.
class LogIndexLoad : public ::testing::Test {
 protected:
  // Binary mode keeps CR and LF as given. The stream is a temporary, so the file is flushed and
  // closed before the path is returned, and writing the same name again replaces the old content.
  std::string write(const std::string& name, const std::string& bytes) {
    const auto path = (dir_.path() / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // Copies each line into a string of its own, so the result does not depend on the index staying
  // alive.
  static std::vector<std::string> raws(const LogIndex& index) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < index.line_count(); ++i) out.emplace_back(index.raw(i));
    return out;
  }
  testing::TempDir dir_;
};

TEST_F(LogIndexLoad, LinesAreTheSameForEveryBlockSize) {
  // CR LF, lone CR, blank and white-space lines, a split multi-byte letter and invalid bytes, so
  // that tiny blocks cut every one of them somewhere.
  const std::string bytes =
      "\xEF\xBB\xBF"
      "first\r\n"
      "03/14/24 09:26:53 [1](2) [Info] caf\xC3\xA9 \xE2\x82\xAC\r\n"
      "  \t \r\n\r\n"
      "cont\rlone cr\n"
      "\xFF\xFE"
      "bad\xC3"
      "bytes  \n"
      "\xE3\x80\x80\n"
      "03/14/24 09:26:54 [1](2) [ERROR] last\r";
  // Blank and white-space-only lines are gone, a lone CR ends a line just as CR LF does, and
  // invalid bytes vanish while the spaces after badbytes stay. The CR at the very end closes the
  // last line without adding an empty one.
  const std::vector<std::string> expected = {
      "\xEF\xBB\xBF"
      "first",
      "03/14/24 09:26:53 [1](2) [Info] caf\xC3\xA9 \xE2\x82\xAC",
      "cont",
      "lone cr",
      "badbytes  ",
      "03/14/24 09:26:54 [1](2) [ERROR] last"};
  const auto path = write("mixed.log", bytes);
  // With blocks of 1 byte each CR is parted from its LF and each multi-byte letter is split; 4096
  // takes the whole file at once and serves as the uncut case.
  for (const std::size_t block : {1, 2, 3, 5, 7, 64, 4096}) {
    SCOPED_TRACE(block);
    const auto index = LogIndex::load(path, {block, {}});
    ASSERT_TRUE(index);
    EXPECT_EQ(raws(*index), expected);
    // The line "first" stands before any header and so belongs to no entry.
    EXPECT_EQ(index->leading_line_count(), 1u);
    ASSERT_EQ(index->entry_count(), 2u);
    EXPECT_EQ(index->entry_end_line(0), 5u);
    EXPECT_EQ(index->level(1), LogLevel::info);
    EXPECT_EQ(index->level(5), LogLevel::error);
    EXPECT_EQ(index->level(2), LogLevel::other);
    EXPECT_TRUE(index->is_header(5));
    EXPECT_FALSE(index->is_header(0));  // the byte-order mark stays and spoils the date
    // Levels are counted by line, not by entry: of the six lines, 0, 2, 3 and 4 have no level of
    // their own.
    EXPECT_EQ(index->level_counts()[static_cast<std::size_t>(LogLevel::other)], 4u);
  }
}

// Line breaks are looked for 64 bytes at a time: a CR LF, a lone CR or LF and a blank line at
// every place around such a boundary, and blocks that end there too.
TEST_F(LogIndexLoad, LineBreaksAtEveryPlaceAroundA64ByteBoundary) {
  // The breaks begin at offset before. At 63 the first CR is the last byte of one 64-byte stretch
  // and its LF the first of the next; going up to 139 moves the breaks across the boundary at 128
  // as well.
  for (std::size_t before = 0; before < 140; ++before) {
    const std::string first(before, 'a');
    const auto path = write("breaks.log", first + "\r\nb\nc\r\r\nd\re\r\n");
    std::vector<std::string> expected = {"b", "c", "d", "e"};
    // With nothing in front, the file starts with a blank line, which is dropped like the one
    // between c and d.
    if (before != 0) expected.insert(expected.begin(), first);
    // 63, 64 and 65 make the block end just before, on and just after the 64-byte step; 1 << 20 is
    // larger than the file, so no block end interferes.
    for (const std::size_t block : {std::size_t{63}, std::size_t{64}, std::size_t{65}, std::size_t{1} << 20}) {
      SCOPED_TRACE(::testing::Message() << before << " bytes first, blocks of " << block);
      const auto index = LogIndex::load(path, {block, {}});
      ASSERT_TRUE(index);
      EXPECT_EQ(raws(*index), expected);
    }
  }
}

// The index and the product-log parser must see the same lines, levels and headers, also where
// only the Unicode rules of the header pattern and of blank lines decide.
TEST_F(LogIndexLoad, AgreesWithTheProductLogParser) {
  const std::string bytes =
      "\x1C\x1F\n"               // not white space to the pattern
      "\xE3\x80\x80 \xC2\xA0\n"  // Unicode white space only: blank
      "\xD9\xA3"
      "3/14/24 09:00:00 [1](2) [Warning] Arabic-Indic digit\n"  // a digit beyond ASCII
      "03/14/24\xE2\x80\x83"
      "09:00:01 [1](2) [Debug] em space\n"
      "03/14/24 09:00:02 [1](2) [Err\xC3\xB6r] other level word\n"
      "03/14/24 09:00:03 [1](2) plain message\n";
  const auto path = write("unicode.log", bytes);
  const auto index = LogIndex::load(path);
  const auto lines = _parse_log_file(path);
  ASSERT_EQ(index->line_count(), lines.size());
  // Six lines are written and one is blank by Unicode rules. The fixed count makes sure that the
  // index and the parser do not agree on a wrong number.
  ASSERT_EQ(lines.size(), 5u);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i].raw);
    EXPECT_EQ(index->raw(i), lines[i].raw);
    EXPECT_EQ(log_level_name(index->level(i)), lines[i].level);
    // The parser has no header flag; a filled datetime is its sign of a header line.
    EXPECT_EQ(index->is_header(i), !lines[i].datetime.empty());
  }
}

// A file that cannot be read still yields an index, whose single line carries the message, so a
// caller can show it like any other log. A null result stands for a cancelled load, as the cancel
// test below shows.
TEST_F(LogIndexLoad, MissingFileGivesOneErrorLine) {
  const auto index = LogIndex::load((dir_.path() / "absent.log").string());
  ASSERT_EQ(index->line_count(), 1u);
  // rfind with start 0 can only match at the beginning, so this is a prefix test.
  EXPECT_EQ(index->raw(0).rfind("[ERROR reading log] ", 0), 0u);
  EXPECT_NE(index->raw(0).find("No such file"), std::string_view::npos);
  EXPECT_EQ(index->level(0), LogLevel::other);
}

// Someone truncates the log while it loads: the lines read so far stay, the torn last one among
// them, and a closing error line says the file shrank. The file is read a few blocks ahead of the
// indexing, so the shrink is seen where the reading was when it happened.
TEST_F(LogIndexLoad, AFileThatShrinksWhileLoadingIsReported) {
  // Blocks larger than the stream's own buffer, so that a read sees the file as it is then; the
  // file longer than the reading can run ahead of the first block.
  constexpr std::size_t block = 64 * 1024;
  const std::string first = "03/14/24 09:00:00 [1](2) [Info] first line\n";
  const std::string second = "03/14/24 09:00:01 [1](2) [Info] second line\n";
  // About 16 blocks of one unbroken line, so that the cut falls inside it and leaves a torn line
  // behind.
  const auto path = write("shrinking.log", first + second + std::string(16 * block, 'z') + "\n");
  const std::size_t opened_size = std::filesystem::file_size(path);
  constexpr std::size_t cut_at = 70000;
  bool truncated = false;
  // The progress callback is used as the moment to cut the file: its first call shrinks it to
  // 70000 bytes, a little into the second block, and returning true lets the load go on.
  const auto index = LogIndex::load(path, {block, [&](double) {
                                             if (!truncated) std::filesystem::resize_file(path, cut_at);
                                             truncated = true;
                                             return true;
                                           }});
  ASSERT_TRUE(index);
  const auto lines = raws(*index);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0] + "\n", first);
  EXPECT_EQ(lines[1] + "\n", second);
  // The first two lengths include their line breaks and the torn line has none, so the sum is the
  // number of bytes read from the file.
  const std::size_t read = first.size() + second.size() + lines[2].size();
  EXPECT_EQ(lines[2].find_first_not_of('z'), std::string::npos);  // torn where the reading stopped
  // How far the reading had come at the cut depends on timing, so only bounds are checked: at
  // least what the cut left, and at most 8 blocks, well short of the 16 the file once had.
  EXPECT_GE(read, cut_at);
  EXPECT_LE(read, 8 * block);
  EXPECT_EQ(lines[3], "[ERROR reading log] the file shrank while it was read (" + std::to_string(opened_size) +
                          " bytes when opened, " + std::to_string(read) + " read): '" + path + "'");
  EXPECT_EQ(index->level(3), LogLevel::other);
}

// The first screen of a larger file: once, the whole lines of the first block, before the rest is in.
TEST_F(LogIndexLoad, FirstLinesComeOnceFromTheFirstBlockOfALargerFile) {
  std::string bytes;
  for (int i = 0; i < 2000; ++i) bytes += "03/14/24 09:00:00 [1](2) [Info] line " + std::to_string(i) + "\r\n";
  const auto path = write("large.log", bytes);
  constexpr std::size_t block = 1000;
  std::vector<std::string> calls;
  double progress_at_first_lines = -1, last_progress = 0;
  // The comma expression stores the fraction and then returns true, so the load is never
  // cancelled.
  const auto index = LogIndex::load(
      path, {block, [&](double fraction) { return last_progress = fraction, true; }},
      [&](std::string_view lines) { calls.emplace_back(lines), progress_at_first_lines = last_progress; });
  ASSERT_EQ(calls.size(), 1u);
  const std::size_t last_break = bytes.rfind('\n', block - 1);
  EXPECT_EQ(calls[0], bytes.substr(0, last_break + 1));
  // The start value of -1 would remain if the callback had not run, so 0.0 also shows that it was
  // called.
  EXPECT_EQ(progress_at_first_lines, 0.0) << "before any other block was taken";
  EXPECT_EQ(index->line_count(), 2000u);

  calls.clear();
  // A block as large as the file leaves nothing to wait for, so no early lines are handed out.
  LogIndex::load(path, {bytes.size(), {}}, [&](std::string_view lines) { calls.emplace_back(lines); });
  EXPECT_TRUE(calls.empty()) << "a file of one block is shown whole at once";
}

TEST_F(LogIndexLoad, WhatIsNotARegularFileIsRefusedWithoutBlocking) {
  const auto fifo = (dir_.path() / "pipe.log").string();
  // Opening a pipe for reading normally waits for a writer, and none ever comes here, while
  // /dev/zero never ends. A load that tried to read either one would hang the test instead of
  // failing it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, std::string("/dev/zero")}) {
    const auto index = LogIndex::load(path);
    ASSERT_EQ(index->line_count(), 1u);
    EXPECT_EQ(index->raw(0), "[ERROR reading log] not a regular file: '" + path + "'");
  }
}

TEST_F(LogIndexLoad, EmptyFileAndCancel) {
  // An empty file is no error: the index exists and has no lines, not even a message line.
  EXPECT_EQ(LogIndex::load(write("empty.log", ""))->line_count(), 0u);
  const auto path = write("some.log", std::string(100, 'x') + "\n" + std::string(100, 'y'));
  // The file has 201 bytes, so blocks of 16 leave plenty to read when the callback says stop. The
  // result is then null, not an index of the part already read.
  EXPECT_EQ(LogIndex::load(path, {16, [](double) { return false; }}), nullptr);
}

// The white-space line is not indexed, so the numbers below are alpha 0, beta 1, gamma 2 and
// K-delta 3.
TEST_F(LogIndexLoad, KeywordHitsCountOnlyInsideLines) {
  const auto path = write("kw.log",
                          "03/14/24 09:00:00 [1](2) [Info] alpha\n"
                          "   \n"
                          "03/14/24 09:00:01 [1](2) [Info] beta\n"
                          "  gamma ÄRGER\n"
                          "03/14/24 09:00:02 [1](2) [Info] K-delta\n");
  const auto index = LogIndex::load(path);
  const auto lines_for = [&](const std::string& keyword) {
    LogFilterSettings settings;
    settings.keyword = keyword;
    return filter_log(*index, settings)->lines;
  };
  EXPECT_EQ(lines_for("gamma"), (std::vector<std::uint32_t>{1, 2}));
  EXPECT_EQ(lines_for("a"), (std::vector<std::uint32_t>{0, 1, 2, 3}));
  // Three lines in the file end in an a followed by a line break, but the break is not part of the
  // line's text, so a keyword containing one finds nothing.
  EXPECT_EQ(lines_for("a\n"), (std::vector<std::uint32_t>{}));
  EXPECT_EQ(lines_for("k-del"), (std::vector<std::uint32_t>{3}));
  EXPECT_EQ(lines_for("ärger"), (std::vector<std::uint32_t>{1, 2}));  // Unicode letter case
}

}  // namespace
}  // namespace sorrel
