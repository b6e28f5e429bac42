// SorrelSupportTriage reads folders that others filled: what it cannot read is named and passed
// over, what it reads is bounded by the bytes it actually read, and what it prints is safe to show.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/collect_fixture.h"
#include "support/sanitizer_build.h"
#include "support/zip_fixture.h"
#include "triage/row_readers.h"
#include "triage/triage_table.h"

namespace sorrel::testing {
namespace {

namespace fs = std::filesystem;

// The bound on triage's resident memory; AddressSanitizer's shadow and quarantine add to what the
// program itself holds, so its builds get twice the room.
#if defined(SORREL_ADDRESS_SANITIZER)
constexpr long RESIDENT_LIMIT_KB = 2 * 200 * 1024;
#else
// Counted in kB, the unit Linux uses for ru_maxrss: 200 * 1024 = 204800 kB, or 200 MB. The bomb
// below unpacks to 1 GiB, so a reader that held it whole would go well over.
constexpr long RESIDENT_LIMIT_KB = 200 * 1024;
#endif

// What one run left behind. An exit_code still at -1 means that no pipe could be made or that the
// child did not exit by itself, so death by a signal cannot pass for exit code 0 or 3.
struct TriageRun {
  int exit_code = -1;
  std::string out;
  std::string err;
  long max_resident_kb = 0;  // the child's own peak, from wait4
};

// Reads until the last write end of the pipe is closed, then closes `fd`, which the caller must
// not use again.
std::string drain(int fd) {
  std::string text;
  std::array<char, 65536> buffer{};
  for (ssize_t n; (n = read(fd, buffer.data(), buffer.size())) > 0;) text.append(buffer.data(), n);
  close(fd);
  return text;
}

// Runs the real program in a child process, so that its exit code, both its streams and its peak
// memory are judged from outside, and a crash there does not take the tests down.
TriageRun run_triage(const std::vector<std::string>& args) {
  std::vector<char*> argv{const_cast<char*>(SORREL_TRIAGE_EXE)};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  // execv finds the end of the arguments by this null pointer. The other pointers borrow from
  // `args`, which outlives the call.
  argv.push_back(nullptr);
  int out_fds[2];
  int err_fds[2];
  if (pipe(out_fds) != 0 || pipe(err_fds) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    dup2(out_fds[1], STDOUT_FILENO);
    dup2(err_fds[1], STDERR_FILENO);
    close(out_fds[0]);
    close(out_fds[1]);
    close(err_fds[0]);
    close(err_fds[1]);
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and the unflushed stream
    // buffers that fork copied from the test program, which would otherwise take effect twice.
    _exit(127);
  }
  // The parent's copies of the write ends must be closed before draining: while one is open, read
  // does not report the end and drain would wait forever.
  close(out_fds[1]);
  close(err_fds[1]);
  TriageRun run;
  // The tables here are small: standard error fits its pipe while standard output is read.
  run.out = drain(out_fds[0]);
  run.err = drain(err_fds[0]);
  int status = 0;
  rusage usage{};
  // Waiting comes after both drains, since a child blocked on a full pipe would not exit. wait4
  // also returns the resource usage of this one child.
  wait4(child, &status, 0, &usage);
  if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
  run.max_resident_kb = usage.ru_maxrss;
  return run;
}

std::string outcome(const std::string& computer, const std::string& started = "2026-12-16T10:00:00Z",
                    const std::string& findings = "null") {
  return R"({"schema":"sorrel-support-collect-outcome/1","computer":")" + computer +
         R"(","redacted":false,"started":")" + started +
         R"(","status":"complete","archive_path":null,"error":null,"steps":[],"findings":)" + findings + "}";
}

const std::string kSupportLog =
    "03/07/2025 02:05:09 PM - Connectivity Response to Sorrel: OK\r\n"
    "03/07/2025 02:05:09 PM - Hostname: BOMB-PC\r\n";

// Everything a hostile sender can put into the folder at once; the table still shows what could be read.
TEST(TriageHostileFolder, NamesWhatItCannotReadAndPrintsTheRest) {
  TempDir dir;
  const fs::path folder = dir.path() / "received";
  fs::create_directories(folder);
  write_file_bytes(folder / "GOOD.json", outcome("GOOD-PC"));
  write_file_bytes(folder / "UPPER.JSON", outcome("UPPER-PC"));
  // 1 GiB of zeros behind about 1 MB; and a few bytes that claim to be 4 GB.
  const std::string bomb = zip_of("SorrelSupport.log", kSupportLog, std::size_t{1} << 30);
  // Checks the fixture, not the program: the gigabyte must really be packed into less than 2 MB,
  // or the memory limit further down would prove little.
  ASSERT_LT(bomb.size(), 2U << 20);
  write_file_bytes(folder / "bomb.zip", bomb);
  // 0xFFFFFFFF in a ZIP size field means that the size stands in a Zip64 record, so 0xFFFFFFFE is
  // the largest size the plain field can declare.
  const std::string liar = zip_of("SorrelSupport.log", kSupportLog, 0, 0xFFFFFFFEU);
  ASSERT_LT(liar.size(), 300U);
  write_file_bytes(folder / "declared-4gb.zip", liar);
  // A link to itself: following it ends in an error, not in a file.
  fs::create_symlink("loop.json", folder / "loop.json");
  // Nothing ever writes to this FIFO, so a plain blocking open for reading would hang the run.
  ASSERT_EQ(mkfifo((folder / "pipe.zip").c_str(), 0600), 0);
  fs::create_directory(folder / "folder.json");
  // Reading /dev/zero has no end; only a look at the kind of file or a limit on the bytes read
  // stops it.
  fs::create_symlink("/dev/zero", folder / "device.json");
  // A parser that recurses once per bracket could exhaust its stack here before it noticed that
  // the text is incomplete.
  write_file_bytes(folder / "deep.json", std::string(100000, '['));
  write_file_bytes(folder / "type.json",
                   R"({"schema":"sorrel-support-collect-outcome/1","computer":5,"status":"complete","steps":[]})");
  // 1e300 is valid JSON and a finite double, so parsing accepts it and a range check has to refuse
  // it.
  write_file_bytes(folder / "range.json",
                   outcome("RANGE-PC", "2026-12-16T10:00:00Z", R"({"clock_skew_seconds":1e300})"));
  write_file_bytes(folder / "huge.json", std::string(17 << 20, ' '));
  write_file_bytes(folder / "broken.zip", "PK\x03\x04 not really");

  const TriageRun run = run_triage({folder.string()});
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  // Zero would mean that the peak was not measured, and the limit below would then hold for
  // nothing.
  EXPECT_GT(run.max_resident_kb, 0);
  EXPECT_LT(run.max_resident_kb, RESIDENT_LIMIT_KB) << "resident kB";
  for (const char* computer : {"GOOD-PC", "UPPER-PC", "BOMB-PC"}) {
    EXPECT_NE(run.out.find(computer), std::string::npos) << computer << "\n" << run.out;
  }
  // The bomb is cut, not skipped: its host name stands at the start of the entry, so its row is
  // printed as well as this note.
  EXPECT_NE(run.err.find("bomb.zip: SorrelSupport.log read only to its first 64 MB"), std::string::npos) << run.err;
  for (const char* file : {"loop.json", "pipe.zip", "folder.json", "device.json", "deep.json", "type.json",
                           "range.json", "huge.json", "broken.zip"}) {
    // The colon and space after the name show that a reason follows. The reason's wording is left
    // to the tests of the row readers.
    EXPECT_NE(run.err.find(std::string("skipped ") + file + ": "), std::string::npos) << file << "\n" << run.err;
  }
  // Either read (its few bytes) or named: never a 4 GB allocation.
  EXPECT_NE((run.out + run.err).find("declared-4gb.zip"), std::string::npos) << run.out << run.err;
}

TEST(TriageHostileFolder, NothingReadableIsExitThree) {
  TempDir dir;
  // An empty folder gives the same exit code as one in which no file could be used.
  EXPECT_EQ(run_triage({dir.path().string()}).exit_code, 3);
  fs::create_symlink("loop.json", dir.path() / "loop.json");
  write_file_bytes(dir.path() / "notes.json", "{}");
  const TriageRun run = run_triage({dir.path().string()});
  EXPECT_EQ(run.exit_code, 3) << run.err;
  EXPECT_NE(run.err.find("no outcome or archive could be read"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("skipped loop.json: "), std::string::npos) << run.err;
}

TEST(TriageHostileFolder, FileNamesAndFieldsAreShownEscaped) {
  TempDir dir;
  // The file name carries a terminal's clear-screen sequence and the computer name one that sets
  // the window title. The raw string needs its `j` delimiter because the formula contains )",
  // which would end a plain one.
  write_file_bytes(dir.path() / "evil\x1b[2J.json", outcome("EVIL\\u001b]0;owned\\u0007", "2026-12-16T10:00:00Z",
                                                            R"j({"product_version":"=HYPERLINK(\"x\")"})j"));
  // {} parses but is no outcome, so this name reaches standard error through the skip message.
  write_file_bytes(dir.path() / "bad\x1b[31m.json", "{}");
  for (const bool csv : {false, true}) {
    std::vector<std::string> args{dir.path().string()};
    if (csv) args.insert(args.begin(), "--csv");
    const TriageRun run = run_triage(args);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find('\x07'), std::string::npos) << run.out;
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("EVIL\\x1B]0;owned\\x07"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("bad\\x1B[31m.json"), std::string::npos) << run.err;
    if (csv) {
      // The cell is '=HYPERLINK("x") after the apostrophe is put in front. Because it holds
      // quotes, CSV wraps it in quotes and doubles those inside.
      EXPECT_NE(run.out.find(",\"'=HYPERLINK(\"\"x\"\")\","), std::string::npos) << run.out;
    }
  }
}

TEST(TriageTable, CellsASpreadsheetWouldRunAreNeutralised) {
  struct Case {
    std::string version;
    std::string cell;
  };
  // An apostrophe goes before a leading =, +, - or @ only: "a=b" stays as it is. "=a,b" needs both
  // treatments, the apostrophe for the sign and the quotes for the comma.
  const std::vector<Case> cases{
      {"=1+2", "'=1+2"},          {"+1", "'+1"},  {"-1", "'-1"},        {"@SUM(A1)", "'@SUM(A1)"},
      {"4.3.1.207", "4.3.1.207"}, {"a=b", "a=b"}, {"=a,b", "\"'=a,b\""}};
  for (const Case& c : cases) {
    triage::ComputerRow row;
    row.computer = "PC";
    row.product_version = c.version;
    const std::string csv = triage::format_csv_table({row});
    // The line end before PC ties the match to the start of a row, and the comma after the cell to
    // its end, so extra characters in the cell fail the test.
    EXPECT_NE(csv.find("\r\nPC,none," + c.cell + ","), std::string::npos) << c.version << "\n" << csv;
  }
}

TEST(TriageTable, TerminalControlsAndHugeCellsAreTamed) {
  triage::ComputerRow row;
  // Beside the ESC sequence stand 0x9B, the one-byte form of ESC [, then 0xFF, which is not valid
  // in UTF-8, and U+202E, which reverses the direction of the text after it. The megabyte of x has
  // to be cut.
  row.computer = "A\x1b[2J\x9b\xff\u202e" + std::string(1 << 20, 'x');
  row.product_version = "\r\n\t\x7f";
  const std::string text = triage::format_text_table({row});
  EXPECT_LT(text.size(), 2000U);
  EXPECT_NE(text.find("A\\x1B[2J\\x9B\\xFF"), std::string::npos) << text.substr(0, 200);
  EXPECT_NE(text.find("\\u{202E}"), std::string::npos);
  EXPECT_NE(text.find("\\x0D\\x0A\\x09\\x7F"), std::string::npos);
  // Both line ends belong to the table. A raw one let through from product_version would make a
  // third.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
}

TEST(TriageRows, OneRowPerComputerTheLatestWithItsOlderCount) {
  const auto row = [](std::string computer, std::string time, std::string source, bool redacted = false) {
    triage::ComputerRow r;
    r.computer = std::move(computer);
    r.run_time = std::move(time);
    r.source = std::move(source);
    r.redacted = redacted;
    return r;
  };
  // PC-A and pc-a count as one computer, whose latest run, a3.json, is neither first nor last in
  // the list. The redacted host-1 rows stay apart, since a redacted name does not tell which
  // computer it was, and so do the rows without a name.
  const std::vector<triage::ComputerRow> rows = triage::latest_per_computer({
      row("PC-A", "2026-12-01T10:00:00", "a1.json"),
      row("pc-a", "2026-12-03T10:00:00", "a3.json"),
      row("PC-A", "2026-12-02T10:00:00", "a2.json"),
      row("PC-B", "", "b.zip"),
      row("host-1", "2026-12-01T10:00:00", "r1.json", true),
      row("host-1", "2026-12-02T10:00:00", "r2.json", true),
      row("", "", "x.json"),
      row("", "", "y.json"),
  });
  std::vector<std::string> shown;
  for (const triage::ComputerRow& r : rows) shown.push_back(r.source + ":" + std::to_string(r.older_runs));
  EXPECT_EQ(shown,
            (std::vector<std::string>{"a3.json:2", "b.zip:0", "r1.json:0", "r2.json:0", "x.json:0", "y.json:0"}));
  EXPECT_NE(triage::format_text_table(rows).find("a3.json (2 older runs)"), std::string::npos);
}

TEST(TriageRows, AFieldOfTheWrongTypeOrRangeSkipsTheOutcomeWithAReason) {
  struct Case {
    std::string document;
    std::string reason;
  };
  // Left without its closing brace, so that each case can append one more field and close the
  // object itself.
  const std::string head =
      R"({"schema":"sorrel-support-collect-outcome/1","computer":"PC","status":"complete","steps":[])";
  // The 1000 arrays are balanced, so only their depth can refuse them. 18446744073709551615 is
  // 2^64 - 1: it fits an unsigned 64-bit integer but would turn into -1 if it were cast to a
  // signed one.
  const std::vector<Case> cases{
      {"[1]", "not an outcome"},
      {"{", "not JSON"},
      {std::string(1000, '[') + std::string(1000, ']'), "nested deeper"},
      {R"({"schema":"other/2","computer":"PC","status":"complete","steps":[]})", "\"schema\""},
      {R"({"computer":["PC"],"status":"complete","steps":[]})", "\"computer\" is not text"},
      {R"({"computer":")" + std::string(300, 'x') + R"(","status":"complete","steps":[]})", "\"computer\" is longer"},
      {R"({"computer":"PC","status":"done","steps":[]})", "\"status\""},
      {R"({"computer":"PC","status":"complete","steps":{}})", "\"steps\""},
      {head + R"(,"started":"yesterday"})", "\"started\""},
      {head + R"(,"findings":[]})", "\"findings\""},
      {head + R"(,"findings":{"connectivity_code":"503"}})", "\"connectivity_code\""},
      {head + R"(,"findings":{"connectivity_code":18446744073709551615}})", "\"connectivity_code\" is out of range"},
      {head + R"(,"findings":{"clock_skew_seconds":-1e11}})", "\"clock_skew_seconds\" is out of range"},
      {head + R"(,"findings":{"product_installed":"yes"}})", "\"product_installed\""},
      {head + R"(,"findings":{"credential_provider_conflicts":{"name":"x"}}})", "\"credential_provider_conflicts\""},
      {head + R"(,"findings":{"credential_provider_conflicts":[{"name":7}]}})", "\"name\" is not text"},
  };
  for (const Case& c : cases) {
    try {
      triage::row_from_outcome_text(c.document);
      // A document that is read without an exception is a failure too; without this line such a
      // case would pass unnoticed.
      ADD_FAILURE() << "read: " << c.document.substr(0, 120);
    } catch (const std::runtime_error& failure) {
      EXPECT_NE(std::string(failure.what()).find(c.reason), std::string::npos)
          << failure.what() << " for " << c.document.substr(0, 120);
    }
  }
  // The counter-case: the same head with good fields is read, the skew keeps its sign and
  // fraction, and run_time loses the final Z.
  const triage::ComputerRow row = triage::row_from_outcome_text(
      head + R"(,"started":"2026-12-16T10:00:00Z","findings":{"connectivity_code":503,"clock_skew_seconds":-600.5}})");
  EXPECT_EQ(row.connectivity_code, 503);
  EXPECT_EQ(row.clock_skew_seconds, -600.5);
  EXPECT_EQ(row.run_time, "2026-12-16T10:00:00");
}

TEST(TriageRows, ArchiveEntriesAreReadByBytesNotByDeclaredSize) {
  // A small true entry declared as 4 GB: read as what it holds, or refused; never allocated.
  try {
    const triage::ComputerRow row =
        triage::row_from_archive_bytes(zip_of("SorrelSupport.log", kSupportLog, 0, 0xFFFFFFFEU));
    EXPECT_EQ(row.computer, "BOMB-PC");
  } catch (const std::runtime_error& failure) {
    EXPECT_NE(std::string(failure.what()).find("SorrelSupport.log"), std::string::npos) << failure.what();
  }
  // The zeros alone fill the budget, so with the log text the entry is over it and gets cut. The
  // entry is also found inside a folder and in other letter case.
  const triage::ComputerRow cut =
      triage::row_from_archive_bytes(zip_of("run/sorrelsupport.LOG", kSupportLog, triage::SUPPORT_LOG_BUDGET));
  EXPECT_EQ(cut.computer, "BOMB-PC");
  EXPECT_EQ(cut.connectivity_status, "Connected");
  EXPECT_EQ(cut.notes, std::vector<std::string>{"SorrelSupport.log read only to its first 64 MB"});
  EXPECT_EQ(triage::row_from_archive_bytes(zip_of("SorrelSupport.log", kSupportLog, 0)).notes.size(), 0U);
  EXPECT_THROW(triage::row_from_archive_bytes(zip_of("other.txt", "x", 0)), std::runtime_error);
  // Only the four signature bytes of a ZIP end record, which is at least 22 bytes long.
  EXPECT_THROW(triage::row_from_archive_bytes("PK\x05\x06"), std::runtime_error);
}

}  // namespace
}  // namespace sorrel::testing
