/*
 * Checks the copying of recent log lines, first for single files and then for a whole product
 * folder with its merged file and progress lines. A file contributes everything from its first
 * header that is not older than the cutoff, or whose date cannot exist, up to its end. Line breaks
 * become CR LF and one more CR LF follows; without such a header nothing is added. A fixed "now"
 * makes stamps and cutoffs exact. Random logs are also compared with a plain whole-file form of
 * the rule.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <stdexcept>

#include "log_fixtures.h"
#include "logs/log_copy.h"
#include "logs/log_line.h"
#include "logs/text_decoder.h"
#include "logs/user_datetime.h"

namespace sorrel {
namespace {

namespace fs = std::filesystem;

// The reference time for stamps and cutoffs. At 09:26:53 there is room to move a stamp by a second
// without leaving the day.
const LocalDateTime now{2024, 3, 14, 9, 26, 53};

// "MM/DD/YY HH:MM:SS" of `hours` before now, moved by `seconds` more.
std::string stamp(std::int64_t hours_before, int extra_seconds = 0) {
  LocalDateTime t = *now.plus_hours(-hours_before);
  // Works in seconds of the day. For one hour before and one second less: 8 x 3600 + 26 x 60 + 53
  // - 1 = 30412, which prints as 08:26:52.
  int total = t.hour * 3600 + t.minute * 60 + t.second + extra_seconds;
  // The extra seconds change only the time, not the date, so a shift across midnight would give a
  // wrong stamp and is refused.
  if (total < 0 || total >= 86400) throw std::logic_error("stay within the day in fixtures");
  char text[32];
  std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d:%02d", t.month, t.day, t.year % 100, total / 3600,
                total / 60 % 60, total % 60);
  return text;
}

// A complete header line without its line break; the fields between stamp and message are the same
// each time, so the stamp alone decides whether it is recent.
std::string header(std::int64_t hours_before, const std::string& message, int extra_seconds = 0) {
  return stamp(hours_before, extra_seconds) + " [10](20) [Info] " + message;
}

// Collects what the copy writes; can be told to fail after some bytes or when closed.
class StringSink : public ByteSink {
 public:
  explicit StringSink(std::string& text, std::size_t fail_after = SIZE_MAX, bool fail_close = false)
      : text_(text), fail_after_(fail_after), fail_close_(fail_close) {}
  void write(std::string_view bytes) override {
    // The limit applies to the whole string, not to one write or one sink. As on a full disk, the
    // part that still fits is kept before the error: with a limit of 10 and 7 bytes present, 3
    // more are added and then it throws.
    if (text_.size() + bytes.size() > fail_after_) {
      text_.append(bytes.substr(0, fail_after_ - text_.size()));
      throw std::runtime_error("No space left on device");
    }
    text_.append(bytes);
  }
  // Nothing is held back, as each write goes straight into the string.
  void flush() override {}
  void close() override {
    if (fail_close_) throw std::runtime_error("close failed");
  }

 private:
  // A reference, so the string has to outlive the sink; in return the test can still read it after
  // the copy has destroyed the sink.
  std::string& text_;
  std::size_t fail_after_;
  bool fail_close_;
};

// An empty expected result also means that the copy must report that it never started.
struct RecentPartCase {
  const char* name;
  std::string source;
  std::string merged;  // what the file contributes
};

TEST(CopyRecentPart, CopiesFromTheFirstRecentHeaderToTheEnd) {
  const LocalDateTime cutoff = *now.plus_hours(-1);
  const std::string old1 = header(3, "old one");
  const std::string old2 = header(2, "old two");
  const std::string recent = header(0, "recent");
  // Once the copy has started, nothing is filtered, so an old header after a recent one is kept. A
  // header needs a blank or line break after its closing bracket: a line feed there counts, the
  // end of the file does not. A byte-order mark belongs to the first line, so the recent header
  // behind it is not recognized, and with only an old one left the result is empty.
  const std::vector<RecentPartCase> cases = {
      {"only old headers", old1 + "\n" + old2 + "\ncontinuation\n", ""},
      {"empty file", "", ""},
      {"continuation lines before the first recent header are left out",
       "stray\n" + old1 + "\n  at old\n" + recent + "\n  at recent\n" + old2 + "\n",
       recent + "\r\n  at recent\r\n" + old2 + "\r\n\r\n"},
      {"last line without its end gets one", recent + "\nlast", recent + "\r\nlast\r\n"},
      {"CR LF and lone CR become CR LF", old1 + "\r\n" + recent + "\r\na\rb\r\n", recent + "\r\na\r\nb\r\n\r\n"},
      {"impossible date starts the copy", old1 + "\n13/45/24 10:00:00 [1](2) [Info] odd\n" + old2 + "\n",
       "13/45/24 10:00:00 [1](2) [Info] odd\r\n" + old2 + "\r\n\r\n"},
      {"header exactly at the cutoff is recent", header(1, "edge") + "\n", header(1, "edge") + "\r\n\r\n"},
      {"one second before the cutoff is old", header(1, "edge", -1) + "\n", ""},
      {"header ending after ) counts with its line feed", old1 + "\n" + stamp(0) + " [1](2)\nx\n",
       stamp(0) + " [1](2)\r\nx\r\n\r\n"},
      {"header ending after ) at the very end is no header", old1 + "\n" + stamp(0) + " [1](2)", ""},
      {"byte-order mark hides the first header", "\xEF\xBB\xBF" + recent + "\n" + old1 + "\n", ""},
      {"invalid bytes are dropped", recent + " \xFF\xFE!\n", recent + " !\r\n\r\n"},
  };
  testing::TempFolder folder;
  for (const auto& c : cases) {
    const auto file = folder.write("sorrel.log", c.source);
    // Tiny blocks cut stamps, CR LF pairs and runs of invalid bytes at every possible place; the
    // result must not depend on where a read ends.
    for (const std::size_t block :
         {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, std::size_t{1024}}) {
      std::string merged;
      StringSink sink(merged);
      const bool started = copy_recent_part(file, cutoff, sink, block);
      EXPECT_EQ(merged, c.merged) << c.name << ", block size " << block;
      EXPECT_EQ(started, !c.merged.empty()) << c.name << ", block size " << block;
    }
  }
}

TEST(CopyRecentPart, CrLfSplitAcrossReadsIsOneLineBreak) {
  testing::TempFolder folder;
  // With two-byte reads, "\r" ends one read and "\n" starts the next.
  const std::string line = header(0, "x");  // odd length keeps the CR at a read's end
  // Guards the setup: with an even length, CR and LF would land in the same read and the test
  // would no longer show anything.
  ASSERT_EQ(line.size() % 2, 1U);
  const auto file = folder.write("sorrel.log", line + "\r\nnext\r\n");
  std::string merged;
  StringSink sink(merged);
  // The header carries the cutoff's own time and is copied because equal counts as recent.
  ASSERT_TRUE(copy_recent_part(file, now, sink, 2));
  EXPECT_EQ(merged, line + "\r\nnext\r\n\r\n");
}

TEST(CopyRecentPart, SkipsAHugeNonHeaderLineWithoutFailing) {
  testing::TempFolder folder;
  // Fills more than 70 blocks of 4096 bytes, so the line cannot be judged from a single read.
  const std::string long_line(300000, 'x');
  const auto file = folder.write("sorrel.log", long_line + "\n" + header(3, "old") + "\n" + header(0, "new") + "\n");
  std::string merged;
  StringSink sink(merged);
  ASSERT_TRUE(copy_recent_part(file, *now.plus_hours(-1), sink, 4096));
  EXPECT_EQ(merged, header(0, "new") + "\r\n\r\n");
  // A huge recent header line is copied whole, old huge headers are not.
  const auto big = folder.write("big.log", header(3, long_line) + "\n" + header(0, long_line) + "\nend");
  // The sink refers to this string, so clearing it is enough to use the same sink again.
  merged.clear();
  ASSERT_TRUE(copy_recent_part(big, *now.plus_hours(-1), sink, 4096));
  EXPECT_EQ(merged, header(0, long_line) + "\r\nend\r\n");
}

// The copy rule as written, over the whole decoded file with the header pattern itself: the
// reference for the block-wise copy, which decides most lines from raw bytes.
std::string copy_by_the_rule(std::string_view bytes, const LocalDateTime& cutoff) {
  std::string text;
  StreamingTextDecoder decoder;
  // Decoding comes before the split into lines, so a dropped byte can join what it separated:
  // "\r\xFF\n" is an ordinary CR LF from here on.
  decoder.decode(bytes, text);
  decoder.finish(text);
  for (std::size_t start = 0; start < text.size();) {
    // Only LF ends a line in the search for headers; a lone CR stays inside its line. The line
    // keeps its LF, which is what makes a header match when its closing bracket is the last
    // character before the break.
    const std::size_t lf = text.find('\n', start);
    const std::size_t end = lf == std::string::npos ? text.size() : lf + 1;
    if (const auto header = match_log_header(std::string_view(text).substr(start, end - start))) {
      const auto when = _parse_user_datetime(header->datetime);
      // A header whose date cannot be parsed starts the copy as well, so doubtful lines are kept
      // rather than lost.
      if (!when || *when >= cutoff) {
        std::string merged;
        // Takes the rest of the text from this line on, later old headers included, and returns at
        // once, so the first match decides.
        append_with_crlf(std::string_view(text).substr(start), merged);
        return merged + "\r\n";
      }
    }
    start = end;
  }
  return "";
}

// Logs made of the pieces that can change a line's verdict or its bytes: headers on both sides of
// the cutoff and with dates that do not exist, continuation lines that look like headers, every
// kind of line break, invalid and non-ASCII bytes (also at line starts and inside line breaks).
std::string random_log(std::mt19937& random) {
  // The first three entries must stay old headers, because the first half of a log draws from
  // these three alone. The others may stand anywhere; among them are stamps with a tab or a wide
  // gap, a digit from another script, and fragments that are cut off like the start of a stamp.
  const std::vector<std::string> starts = {
      header(3, "old"),
      header(2, "old two"),
      header(1, "just old", -1),
      header(1, "edge"),
      header(0, "recent"),
      "13/45/24 10:00:00 [1](2) [Info] no such date",
      stamp(0) + " [1](2)",
      stamp(0) + "  [1](2) two spaces",
      stamp(2) + " [1](2) old",
      stamp(2).substr(0, 8) + "  " + stamp(2).substr(9) + " [1](2) old, wide gap",
      stamp(0).substr(0, 8) + "\t" + stamp(0).substr(9) + " [1](2) recent after a tab",
      "\xD9\xA0" + stamp(0).substr(1) + " [1](2) Arabic-Indic digit",
      "\xFF" + header(0, "invalid byte first"),
      "\xEF\xBB\xBF" + header(0, "byte-order mark"),
      stamp(0) + "x [1](2) no header",
      "  at continuation",
      "",
      "12",
      stamp(0).substr(0, 12),
      "caf\xC3\xA9 \xE2\x82\xAC",
      header(0, "\xC3\xA4 recent with umlaut"),
      std::string(40, 'x'),
  };
  // CR LF is listed twice to make it more frequent. In "\r\xFF\n" the invalid byte disappears and
  // leaves one CR LF, while the valid letter in "\r\xC3\xA4\n" stays and keeps CR and LF apart.
  const std::vector<std::string> breaks = {"\n", "\r\n", "\r\n", "\r", "\r\xFF\n", "\r\xC3\xA4\n", "\n\r"};
  std::string log;
  // Gives 0 to 11 lines, so empty logs occur too. The generator's raw output is fixed by the C++
  // standard, unlike that of the distributions, so taking remainders gives the same logs with
  // every standard library.
  const std::size_t lines = random() % 12;
  for (std::size_t i = 0; i < lines; ++i) {
    // Only old headers in the first half, so that the start lands anywhere.
    log += starts[random() % (i < lines / 2 ? 3 : starts.size())];
    log += breaks[random() % breaks.size()];
  }
  if (random() % 3 == 0) log += starts[random() % starts.size()];  // a last line without its end
  return log;
}

TEST(CopyRecentPart, AgreesWithTheRuleForAnyBlockAndLineLimit) {
  const LocalDateTime cutoff = *now.plus_hours(-1);
  // The fixed seed makes a failure repeatable.
  std::mt19937 random(20);
  testing::TempFolder folder;
  // 300 logs with 5 block sizes and 4 limits make 6000 copies, each compared with the same
  // reference.
  for (int round = 0; round < 300; ++round) {
    const std::string log = random_log(random);
    const std::string expected = copy_by_the_rule(log, cutoff);
    const auto file = folder.write("sorrel.log", log);
    for (const std::size_t block :
         {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{64}, std::size_t{4096}}) {
      // Limits of 1 and 5 end inside the 17 characters of a stamp and 30 ends after it, so a
      // header has to be recognized even when its line is longer than what may be held.
      for (const std::size_t limit : {std::size_t{1}, std::size_t{5}, std::size_t{30}, default_held_line_limit}) {
        std::string merged;
        StringSink sink(merged);
        const bool started = copy_recent_part(file, cutoff, sink, block, limit);
        // ASSERT ends the test at the first difference instead of reporting it for thousands of
        // combinations; the log is printed with its control characters escaped.
        ASSERT_EQ(merged, expected) << "block " << block << ", limit " << limit << ", log:\n"
                                    << ::testing::PrintToString(log);
        ASSERT_EQ(started, !expected.empty());
      }
    }
  }
}

TEST(CopyRecentPart, HeaderAcrossReadsAndPastTheLineLimit) {
  const LocalDateTime cutoff = *now.plus_hours(-1);
  testing::TempFolder folder;
  // Plain CR LF text: the recent header is cut by every read, and by the held-line limit when that
  // is shorter than the header; an old header as long is passed over either way.
  const std::string log = header(2, "old " + std::string(100, 'o')) + "\r\n  at old\r\n" +
                          header(0, "new " + std::string(100, 'n')) + "\r\n  at new\n" + header(2, "older again") +
                          "\r\n";
  const std::string expected =
      header(0, "new " + std::string(100, 'n')) + "\r\n  at new\r\n" + header(2, "older again") + "\r\n\r\n";
  const auto file = folder.write("sorrel.log", log);
  // The recent header has 138 characters: 17 for the stamp, 17 for the fixed fields and 104 for
  // the message. Blocks of 3 and 50 cut it and the last size reads the file in one go; limits of 8
  // and 60 are shorter than the header.
  for (const std::size_t block : {std::size_t{3}, std::size_t{50}, std::size_t{1 << 16}}) {
    for (const std::size_t limit : {std::size_t{8}, std::size_t{60}, default_held_line_limit}) {
      std::string merged;
      StringSink sink(merged);
      ASSERT_TRUE(copy_recent_part(file, cutoff, sink, block, limit));
      EXPECT_EQ(merged, expected) << "block " << block << ", limit " << limit;
    }
  }
}

// --- the whole copy of a collection run ---

class CopyProductLogs : public ::testing::Test {
 protected:
  // Both folders exist before each test, so a test about a missing one has to remove it first.
  void SetUp() override {
    fs::create_directories(product_dir());
    fs::create_directories(run_folder());
  }

  fs::path product_dir() const { return folder.path() / "ProgramData" / "Sorrel Security"; }
  fs::path run_folder() const { return folder.path() / "run"; }
  fs::path merged_path() const { return run_folder() / "Sorrel.Log"; }

  // Sets a file's age in minutes against one base time per test. That keeps the order of the files
  // exact, however long writing them takes.
  fs::path write_log(const std::string& name, const std::string& text, int minutes_old) {
    auto file = folder.write("ProgramData/Sorrel Security/" + name, text);
    // Has to follow the write, which itself sets the modification time to the present.
    fs::last_write_time(file, base_time - std::chrono::minutes(minutes_old));
    return file;
  }

  // Runs the copy with the fixed "now" for the cutoff and adds its progress lines to those already
  // there; a test that copies twice clears them in between if it looks at single lines.
  LogCopyResult copy(const std::string& time_value = "1", const std::string& unit = "Hour(s)",
                     const LogCopySettings& settings = {}) {
    CollectionParams params;
    params.time_value = time_value;
    params.time_unit = unit;
    return copy_product_logs(
        product_dir().string(), run_folder().string(), params, now,
        [this](const std::string& line) { lines.push_back(line); }, settings);
  }

  // Leaves out the first line, which names the folder. At least one line must be there, because
  // stepping past the start of an empty list is undefined.
  std::vector<std::string> lines_after_looking() const { return {lines.begin() + 1, lines.end()}; }

  testing::TempFolder folder;
  fs::file_time_type base_time = fs::file_time_type::clock::now();
  std::vector<std::string> lines;
};

TEST_F(CopyProductLogs, MergesQualifyingFilesNewestFirst) {
  // The older file is written first and the newer one second, so the expected order can come only
  // from the modification times. Upper case in a name does not matter. The last three are the
  // newest of all and would lead the merged file if a wrong ending or a subfolder were accepted.
  write_log("sorrel_2024-01-31-09-00-00.log", header(0, "from the older file") + "\n", 30);
  write_log("SORREL.LOG", header(0, "from the live file") + "\n", 1);
  write_log("sorrel.log.bak", header(0, "backup") + "\n", 0);
  write_log("Sorrel.txt", header(0, "text") + "\n", 0);
  write_log("sub/sorrel.log", header(0, "nested") + "\n", 0);

  EXPECT_TRUE(copy());
  EXPECT_EQ(lines.front(), "  Looking for logs in: " + product_dir().string());
  EXPECT_EQ(testing::read_bytes(merged_path()),
            header(0, "from the live file") + "\r\n\r\n" + header(0, "from the older file") + "\r\n\r\n");
  // The last lines follow the copying order and are compared exactly. The "Found" lines are only
  // counted, as their order depends on the directory listing.
  const std::vector<std::string> tail(lines.end() - 3, lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"  Copied: SORREL.LOG", "  Copied: sorrel_2024-01-31-09-00-00.log",
                                            "  Combined 2 log file(s) into Sorrel.Log"}));
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("  Found: "); }),
            2);
}

TEST_F(CopyProductLogs, EqualTimesKeepTheListingOrder) {
  for (const char* name : {"sorrel_a.log", "sorrel_b.log", "sorrel_c.log"}) {
    write_log(name, header(0, name) + "\n", 5);
  }
  std::string expected;
  // The order of a directory listing is not specified, so the expected text is built from the
  // listing itself; the names in alphabetical order would pass on some file systems only.
  for (const auto& entry : fs::directory_iterator(product_dir())) {
    expected += header(0, entry.path().filename().string()) + "\r\n\r\n";
  }
  EXPECT_TRUE(copy());
  EXPECT_EQ(testing::read_bytes(merged_path()), expected);
}

TEST_F(CopyProductLogs, FilesWithOnlyOldLinesCountButAddNothing) {
  write_log("sorrel.log", header(5, "old") + "\n", 0);
  write_log("sorrel_1.log", "no header at all\n", 1);
  EXPECT_TRUE(copy());
  // The merged file exists but is empty. The final count tells how many files were read without an
  // error, not how many added lines.
  EXPECT_EQ(testing::read_bytes(merged_path()), "");
  EXPECT_EQ(lines.back(), "  Combined 2 log file(s) into Sorrel.Log");
  // Third from the end, since the second "Copied" line and the summary follow it.
  EXPECT_EQ(lines[lines.size() - 3], "  Copied: sorrel.log");
}

struct CopyWindowCase {
  const char* value;
  const char* unit;
  std::int64_t hours;
};

TEST_F(CopyProductLogs, TheTypedWindowSetsTheCutoff) {
  // 2 days are 48 hours. Empty or fractional input gives 24 hours with either unit, and 0 puts the
  // cutoff at "now" itself, so that a header of that very second is still copied.
  const std::vector<CopyWindowCase> cases = {
      {"2", "Day(s)", 48},    {"1.5", "Day(s)", 24}, {"", "Day(s)", 24},
      {"1.5", "Hour(s)", 24}, {" 3 ", "Hour(s)", 3}, {"0", "Hour(s)", 0},
  };
  for (const auto& c : cases) {
    // Only the second header is recent: the first stands one second before the cutoff.
    write_log("sorrel.log", header(c.hours, "before", -1) + "\n" + header(c.hours, "at") + "\n", 0);
    lines.clear();
    fs::remove(merged_path());  // each run makes its own; an existing one is never written through
    EXPECT_TRUE(copy(c.value, c.unit));
    EXPECT_EQ(testing::read_bytes(merged_path()), header(c.hours, "at") + "\r\n\r\n")
        << "'" << c.value << "' " << c.unit;
  }
}

TEST_F(CopyProductLogs, ReportsFilesThatCannotBeRead) {
  write_log("sorrel.log", header(0, "good") + "\n", 10);
  fs::create_directories(product_dir() / "sorrel_folder.log");  // lists like a log, cannot be read
  // A link without a target is already dropped while listing, because its modification time cannot
  // be read. The folder above gets further and fails when it is copied.
  fs::create_symlink(product_dir() / "deleted-before-reading", product_dir() / "sorrel_gone.log");

  // One file that was copied is enough for success, even though another one failed.
  EXPECT_TRUE(copy());
  // Compares only the start of a line, as the end of the folder's message is the system's own
  // wording.
  const auto has = [&](const std::string& prefix) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(prefix); });
  };
  EXPECT_TRUE(has("  Skipping sorrel_gone.log: could not read modification time"));
  EXPECT_TRUE(has("  Failed to copy sorrel_folder.log: "));
  EXPECT_EQ(lines.back(), "  Combined 1 log file(s) into Sorrel.Log");
  EXPECT_EQ(testing::read_bytes(merged_path()), header(0, "good") + "\r\n\r\n");
}

// Things named like logs that would block the run or never end: a FIFO with no writer, an endless
// device. They are listed as skipped; one swapped in after the listing fails its copy at once.
TEST_F(CopyProductLogs, SkipsWhatIsNotARegularFile) {
  write_log("sorrel.log", header(0, "good") + "\n", 10);
  // A plain open of a FIFO for reading waits for a writer, and none ever comes here, so the copy
  // must not get that far.
  ASSERT_EQ(::mkfifo((product_dir() / "sorrel_pipe.log").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", product_dir() / "sorrel_zero.log");

  EXPECT_TRUE(copy());
  for (const char* skipped :
       {"  Skipping sorrel_pipe.log: not a regular file", "  Skipping sorrel_zero.log: not a regular file"}) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), skipped), lines.end()) << skipped;
  }
  EXPECT_EQ(lines.back(), "  Combined 1 log file(s) into Sorrel.Log");
  EXPECT_EQ(testing::read_bytes(merged_path()), header(0, "good") + "\r\n\r\n");

  // Calls the copy directly and so passes by the check made while listing, which shows that the
  // copy tests the file type itself.
  std::string merged;
  StringSink sink(merged);
  for (const char* name : {"sorrel_pipe.log", "sorrel_zero.log"}) {
    try {
      copy_recent_part(product_dir() / name, now, sink);
      // Reached only if nothing was thrown; without it, a copy that returned normally would pass
      // unnoticed.
      ADD_FAILURE() << name << " was read";
    } catch (const std::runtime_error& error) {
      EXPECT_TRUE(std::string(error.what()).starts_with("not a regular file: '")) << error.what();
    }
  }
  EXPECT_EQ(merged, "");
}

// The product rotates or rewrites its logs while the run is between listing and copying them (the
// merged file is created in between, so its creation is where the logs are changed here).
TEST_F(CopyProductLogs, LogsChangedBetweenListingAndCopying) {
  write_log("sorrel.log", header(0, "live, to be cut") + "\n" + header(0, "gone after the cut") + "\n", 0);
  write_log("sorrel_gone.log", header(0, "deleted") + "\n", 1);
  write_log("sorrel_pipe.log", header(0, "becomes a FIFO") + "\n", 2);
  write_log("sorrel_new.log", header(5, "old") + "\n", 3);
  // The hook runs after the folder was listed and before the first file is read, which makes the
  // timing of the changes exact.
  LogCopySettings settings;
  settings.create_merged = [&](const fs::path& path) {
    // Keeps the first header and its line feed, hence the added 1; the second header is gone by
    // the time the file is read.
    fs::resize_file(product_dir() / "sorrel.log", header(0, "live, to be cut").size() + 1);
    fs::remove(product_dir() / "sorrel_gone.log");
    // Has to be removed first, since mkfifo fails when the name already exists.
    fs::remove(product_dir() / "sorrel_pipe.log");
    EXPECT_EQ(::mkfifo((product_dir() / "sorrel_pipe.log").c_str(), 0600), 0);
    // The listed content had only an old header and would have added nothing, so the new line in
    // the result shows that the file is read when its turn comes.
    write_log("sorrel_new.log", header(0, "replaced with a recent line") + "\n", 3);
    return create_file_sink(path);
  };
  const LogCopyResult result = copy("1", "Hour(s)", settings);
  // Copied, yet not whole: the two that failed are counted, so the step can say so.
  EXPECT_EQ(result.copied, 2);
  EXPECT_EQ(result.failed, 2);
  // Files are handled newest first, at ages of 0, 1, 2 and 3 minutes, so failures and successes
  // appear in this mixed order.
  const std::vector<std::string> tail(lines.end() - 5, lines.end());
  const std::string dir = product_dir().string();
  EXPECT_EQ(tail, (std::vector<std::string>{
                      "  Copied: sorrel.log",
                      "  Failed to copy sorrel_gone.log: No such file or directory: '" + dir + "/sorrel_gone.log'",
                      "  Failed to copy sorrel_pipe.log: not a regular file: '" + dir + "/sorrel_pipe.log'",
                      "  Copied: sorrel_new.log", "  Combined 2 log file(s) into Sorrel.Log"}));
  EXPECT_EQ(testing::read_bytes(merged_path()),
            header(0, "live, to be cut") + "\r\n\r\n" + header(0, "replaced with a recent line") + "\r\n\r\n");
}

TEST_F(CopyProductLogs, AFileReadPastTheTimeLimitFailsAloneAndKeepsWhatWasWritten) {
  write_log("sorrel.log", header(0, "slow") + "\n", 0);
  LogCopySettings settings;
  // With a limit of zero any time spent is too long, so no slow file is needed.
  settings.read_time_limit = std::chrono::milliseconds(0);
  // False because the only file failed. The summary with a count of 0 still follows, so the step
  // ran to its end.
  EXPECT_FALSE(copy("1", "Hour(s)", settings));
  const std::vector<std::string> tail(lines.end() - 2, lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{
                      "  Failed to copy sorrel.log: reading took longer than the time limit, stopped: '" +
                          (product_dir() / "sorrel.log").string() + "'",
                      "  Combined 0 log file(s) into Sorrel.Log"}));
}

TEST_F(CopyProductLogs, WriteFailureKeepsWhatWasWrittenAndGoesOn) {
  write_log("sorrel.log", header(0, "newest") + "\n", 0);
  write_log("sorrel_old.log", header(0, "second") + "\n", 10);
  std::string merged;
  LogCopySettings settings;
  // Room for 10 bytes in the whole merged file. The first log fills it and fails; the second then
  // has no room left and fails without adding anything.
  settings.create_merged = [&](const fs::path&) { return std::make_unique<StringSink>(merged, 10); };
  EXPECT_FALSE(copy("1", "Hour(s)", settings));
  // What was written before the failure stays: "03/14/24 0", the first 10 characters of the stamp.
  EXPECT_EQ(merged, header(0, "newest").substr(0, 10));
  const std::vector<std::string> tail(lines.end() - 3, lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"  Failed to copy sorrel.log: No space left on device",
                                            "  Failed to copy sorrel_old.log: No space left on device",
                                            "  Combined 0 log file(s) into Sorrel.Log"}));
}

TEST_F(CopyProductLogs, MergedFileFailuresEndTheStepWithFalse) {
  write_log("sorrel.log", header(0, "x") + "\n", 0);
  std::string merged;
  LogCopySettings failing_close;
  // With no limit on the bytes every write succeeds and only closing fails. That is still an
  // error, because buffered data may be lost at that point.
  failing_close.create_merged = [&](const fs::path&) { return std::make_unique<StringSink>(merged, SIZE_MAX, true); };
  EXPECT_FALSE(copy("1", "Hour(s)", failing_close));
  EXPECT_EQ(lines.back(), "  ERROR creating Sorrel.Log: close failed");

  lines.clear();
  // Without the run folder the real merged file cannot be created, so this failure comes before
  // any log is read.
  fs::remove_all(run_folder());
  EXPECT_FALSE(copy());
  // ASSERT, because back() on an empty list is undefined.
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(lines.back().starts_with("  ERROR creating Sorrel.Log: ")) << lines.back();
}

TEST_F(CopyProductLogs, NothingToCopy) {
  EXPECT_FALSE(copy());
  EXPECT_EQ(lines_after_looking(), (std::vector<std::string>{"  No Sorrel log files found"}));
  // The merged file is created only once there is something to copy, so no empty file is left
  // behind.
  EXPECT_FALSE(fs::exists(merged_path()));

  // A missing folder has its own message, which keeps it apart from a folder without logs.
  fs::remove_all(product_dir());
  lines.clear();
  EXPECT_FALSE(copy());
  EXPECT_EQ(lines_after_looking(), (std::vector<std::string>{"  ERROR: Sorrel log directory not found"}));
  EXPECT_FALSE(fs::exists(merged_path()));
}

TEST_F(CopyProductLogs, FailuresThatEndTheRun) {
  CollectionParams params;
  const LineSink ignore = [](const std::string&) {};
  // A missing value for the product folder is an exception, unlike a folder that does not exist,
  // which is reported in a line and gives false.
  EXPECT_THROW(copy_product_logs(std::nullopt, run_folder().string(), params, now, ignore), std::runtime_error);

  fs::remove_all(product_dir());
  // A plain file takes the folder's place, which works only after the folder is removed. The path
  // exists but cannot be listed, and this goes to the caller as an exception of no particular
  // type.
  folder.write("ProgramData/Sorrel Security", "a file, not a folder");
  EXPECT_THROW(copy_product_logs(product_dir().string(), run_folder().string(), params, now, ignore), std::exception);

  // The first two numbers have 26 digits and do not fit into 64 bits. The third fits, but even as
  // hours it reaches back more than 11000 years, to before the year 1.
  for (const char* huge : {"99999999999999999999999999", "-99999999999999999999999999", "100000000"}) {
    params.time_value = huge;
    EXPECT_THROW(copy_product_logs(product_dir().string(), run_folder().string(), params, now, ignore),
                 std::runtime_error)
        << huge;
  }
}

}  // namespace
}  // namespace sorrel
