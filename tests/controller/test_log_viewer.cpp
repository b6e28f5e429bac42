/*
 * Exercises the log viewer on real files in a temporary folder: loading, filtering, history,
 * browsing, copying and exporting. A test sets the view's controls or dialog answers, calls the
 * log viewer, drains the view so that queued results arrive, and reads what was shown. The fixture
 * runs worker jobs in the calling thread to keep the order fixed; two tests put real threads back.
 * Filters act on lines held in memory, so a file may change or vanish after its load. Tests that
 * touch process-wide limits, signals or the working folder restore them or use a child process.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>

#include "controller/sorrel_support_tool_controller.h"
#include "platform/local_time.h"
#include "platform/paths.h"
#include "support/environment_facts.h"
#include "support/recording_view.h"
#include "support/sanitizer_build.h"
#include "support/temp_dir.h"

namespace sorrel {
namespace {

using testing::EnvironmentOnly;
using testing::RecordingView;
using testing::TempDir;

// Eight lines: two before the first header, then four headers, two of which have an indented
// continuation. The times lie on both sides of midnight to try out day bounds, and the last header
// has the right shape but month 13 and day 40, so it yields no usable time.
const char* const SAMPLE =
    "leading one\n"
    "leading two with Keyword\n"
    "03/14/24 09:00:00 [1](2) [Info] first info\n"
    "   continuation of info\n"
    "03/14/24 23:59:59 [1](2) [Error] late error\n"
    "   at Stack.Frame() keyword-here\n"
    "03/15/24 00:00:00 [1](2) [Debug] next day\n"
    "13/40/24 10:00:00 [1](2) [Warning] impossible date\n";

class LogViewerController : public ::testing::Test {
 protected:
  LogViewerController() {
    // Points into the temporary folder without creating anything there, so the product's log is
    // missing until a test writes it.
    facts_->variables["ProgramData"] = (dir_.path() / "ProgramData").string();
    ControllerServices services;
    services.host.facts = facts_;
    services.clock = [] { return std::chrono::system_clock::time_point(std::chrono::seconds(1700000000)); };
    controller_ = std::make_shared<SorrelSupportToolController>(view_->ports(), std::move(services));
    // Jobs finish before the call that starts them returns, but what they post to the view still
    // has to be drained, hence the drain() after loads and filters.
    controller_->set_worker_starter([](std::function<void()> work) { work(); });
  }

  std::string write(const std::string& relative, const std::string& text) {
    const auto path = dir_.path() / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  void load(const std::string& path) {
    controller_->log_viewer().add_and_load_log(path);
    view_->drain();
  }
  std::vector<std::string> filtered(const LogViewerView::Controls& controls) {
    // The controls stay set in the view afterwards, so later loads in the same test are filtered
    // by them until they are replaced.
    view_->log_controls = controls;
    controller_->log_viewer().apply_log_filters();
    view_->drain();
    return view_->shown_lines;
  }
  static LogViewerView::Controls only(std::initializer_list<LogLevel> levels) {
    LogViewerView::Controls controls;
    controls.levels.fill(false);
    for (const LogLevel level : levels) controls.levels[static_cast<std::size_t>(level)] = true;
    return controls;
  }
  static LogViewerView::Controls dates(const std::string& from, const std::string& to) {
    // The levels keep their defaults, which let all of them through, so the two bounds alone
    // decide.
    LogViewerView::Controls controls;
    controls.from_text = from;
    controls.to_text = to;
    return controls;
  }

  // Declared first and so destroyed last: the folder outlives the controller and the view that
  // work on files in it.
  TempDir dir_;
  std::shared_ptr<EnvironmentOnly> facts_ = std::make_shared<EnvironmentOnly>();
  std::shared_ptr<RecordingView> view_ = std::make_shared<RecordingView>();
  std::shared_ptr<SorrelSupportToolController> controller_;
};

TEST_F(LogViewerController, FiltersDecideLeadingLinesAndWholeEntries) {
  load(write("sample.log", SAMPLE));
  ASSERT_EQ(view_->shown_lines.size(), 8u);
  EXPECT_EQ(view_->log_line_count, "8 lines");

  struct Case {
    const char* name;
    LogViewerView::Controls controls;
    std::vector<std::string> shown;
  };
  LogViewerView::Controls keyword;
  // Blanks around the keyword are trimmed and case is ignored, but the rest must match: this finds
  // "keyword-here" in the continuation and passes over "leading two with Keyword".
  keyword.keyword_text = "  KEYWORD-here ";
  LogViewerView::Controls keyword_and_dates = dates("03/14/24", "03/14/24");
  keyword_and_dates.keyword_text = "keyword";
  // An entry is a header plus its continuations and is shown or hidden whole, by the header's
  // level and time and by a keyword anywhere in it. Leading lines have no header, so the Other box
  // and the keyword govern them line by line, and dates do not. A To bound of 03/14/24 lets
  // 23:59:59 through and stops 00:00:00 of the next day. Bounds that do not parse, such as
  // 2024-03-14, are treated as empty.
  const Case cases[] = {
      {"Other ticked shows leading lines", only({LogLevel::other}), {"leading one", "leading two with Keyword"}},
      {"Other unticked hides leading lines but keeps continuations",
       only({LogLevel::info}),
       {"03/14/24 09:00:00 [1](2) [Info] first info", "   continuation of info"}},
      {"an unticked header level hides its continuations",
       only({LogLevel::debug, LogLevel::other}),
       {"leading one", "leading two with Keyword", "03/15/24 00:00:00 [1](2) [Debug] next day"}},
      {"a keyword only in a continuation shows the whole entry",
       keyword,
       {"03/14/24 23:59:59 [1](2) [Error] late error", "   at Stack.Frame() keyword-here"}},
      {"a date-only To bound includes the whole day; leading lines ignore dates",
       dates("03/14/24", "03/14/24"),
       {"leading one", "leading two with Keyword", "03/14/24 09:00:00 [1](2) [Info] first info",
        "   continuation of info", "03/14/24 23:59:59 [1](2) [Error] late error", "   at Stack.Frame() keyword-here"}},
      {"a From bound equal to a header time passes",
       dates("03/15/24 00:00:00", ""),
       {"leading one", "leading two with Keyword", "03/15/24 00:00:00 [1](2) [Debug] next day"}},
      {"From after To hides every entry", dates("03/15/24", "03/14/24"), {"leading one", "leading two with Keyword"}},
      {"keyword and dates together",
       keyword_and_dates,
       {"leading two with Keyword", "03/14/24 23:59:59 [1](2) [Error] late error", "   at Stack.Frame() keyword-here"}},
      {"unreadable bounds are absent",
       dates("abc", "2024-03-14"),
       {"leading one", "leading two with Keyword", "03/14/24 09:00:00 [1](2) [Info] first info",
        "   continuation of info", "03/14/24 23:59:59 [1](2) [Error] late error", "   at Stack.Frame() keyword-here",
        "03/15/24 00:00:00 [1](2) [Debug] next day", "13/40/24 10:00:00 [1](2) [Warning] impossible date"}},
      {"month 13 without bounds is shown",
       only({LogLevel::warning}),
       {"13/40/24 10:00:00 [1](2) [Warning] impossible date"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(filtered(c.controls), c.shown);
  }
  auto month13 = only({LogLevel::warning});
  // Even a From bound this early hides the entry, because a header without a valid time cannot lie
  // inside any range.
  month13.from_text = "01/01/00";
  EXPECT_TRUE(filtered(month13).empty()) << "month 13 is hidden once a bound is set";
  EXPECT_EQ(view_->log_line_count, "0 of 8 lines");
  // The counts cover the loaded file and not the filtered view, which is empty here. Other is 4
  // because the two leading lines and the two continuations are counted there.
  EXPECT_EQ(level_summary_text(view_->log_counts), "Error: 1  |  Warning: 1  |  Info: 1  |  Debug: 1  |  Other: 4");
}

TEST_F(LogViewerController, HistoryNamesStayDistinct) {
  const auto first = write("a/sorrel.log", "one\n");
  const auto second = write("b/logs/sorrel.log", "two\n");
  const auto third = write("c/logs/sorrel.log", "three\n");
  load(first);
  load(first);
  load(second);
  load(third);
  std::string backslashed = second;
  std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
  // Names are made distinct in steps: the plain file name, then the parent folder added, then the
  // full path when "sorrel.log  (logs)" is taken too. Backslashes also separate folders, so this
  // path has the same file name and parent as the second one, but being different text it becomes
  // a fourth entry. The repeated load of the first path added none.
  controller_->log_viewer().add_and_load_log(backslashed);
  ASSERT_EQ(controller_->log_viewer().log_history().size(), 4u);
  EXPECT_EQ(view_->log_choices,
            (std::vector<std::string>{"sorrel.log", "sorrel.log  (logs)", "sorrel.log  (" + third + ")",
                                      "sorrel.log  (" + backslashed + ")"}));
  EXPECT_EQ(view_->log_choice_shown, "sorrel.log  (" + backslashed + ")");

  // The shown name leads back to its path. A name that is not in the history, such as "(none)"
  // below, loads nothing and leaves the view as it was.
  controller_->log_viewer().on_log_file_selected("sorrel.log  (logs)");
  view_->drain();
  EXPECT_EQ(view_->shown_lines, (std::vector<std::string>{"two"}));
  controller_->log_viewer().on_log_file_selected("(none)");
  view_->drain();
  EXPECT_EQ(view_->shown_lines, (std::vector<std::string>{"two"}));
}

TEST_F(LogViewerController, MissingCurrentLogLeavesTheLoadedLinesForTheNextFiltering) {
  load(write("sample.log", SAMPLE));
  controller_->log_viewer().load_current_sorrel_log();
  const std::string expected_path =
      platform::join_path(platform::join_path(facts_->variables["ProgramData"], "Sorrel Security"), "sorrel.log");
  // The notice replaces the visible text alone; the loaded lines stay behind it, so the filtering
  // below still finds 2 of 8.
  EXPECT_EQ(view_->log_text, "Sorrel log not found at:\n" + expected_path);
  EXPECT_EQ(controller_->log_viewer().log_filtered_lines()->lines.size(), 8u);

  filtered(only({LogLevel::info}));
  EXPECT_EQ(view_->shown_lines.size(), 2u);
  EXPECT_EQ(view_->log_line_count, "2 of 8 lines");

  // Without %ProgramData% the path is relative to the working folder, joined as every other path.
  facts_->variables.clear();
  controller_->log_viewer().load_current_sorrel_log();
  EXPECT_EQ(view_->log_text, "Sorrel log not found at:\n" + platform::join_path("Sorrel Security", "sorrel.log"));

  facts_->variables["ProgramData"] = (dir_.path() / "ProgramData").string();
  write("ProgramData/Sorrel Security/sorrel.log", "current\n");
  controller_->log_viewer().load_current_sorrel_log();
  view_->drain();
  EXPECT_EQ(view_->log_choice_shown, "sorrel.log");
}

TEST_F(LogViewerController, WithoutProgramDataTheCurrentLogIsFoundBelowTheWorkingFolder) {
  facts_->variables.clear();
  write("work/Sorrel Security/sorrel.log", "relative current\n");
  const std::filesystem::path previous = std::filesystem::current_path();
  // The working folder belongs to the whole process, and the relative path is resolved during the
  // load. It is therefore changed just around the load and put back before the check, so that
  // later tests are not affected.
  std::filesystem::current_path(dir_.path() / "work");
  controller_->log_viewer().load_current_sorrel_log();
  view_->drain();
  std::filesystem::current_path(previous);
  EXPECT_EQ(view_->shown_lines, (std::vector<std::string>{"relative current"}));

  // The dialog's stand-in folder is one Windows path, with one kind of separator.
  view_->next_log_file = std::nullopt;
  controller_->log_viewer().browse_log_file();
  EXPECT_EQ(view_->dialog_start_folder, "C:\\ProgramData");
}

// A keyword pasted with Unicode white space around it, and a header whose date and time are set apart
// by it, read as the header pattern reads white space.
TEST_F(LogViewerController, UnicodeWhiteSpaceAroundKeywordsAndInsideHeaderDates) {
  // Both characters take several bytes in UTF-8, so looking for white space byte by byte would
  // miss them. One separates date and time in the first header, the other does so in the second.
  const std::string ideographic = "\u3000";
  const std::string no_break = "\u00A0";
  load(write("unicode.log", "03/14/24" + ideographic + "09:00:00 [1](2) [Info] wide space\n" + "03/16/24" + no_break +
                                "10:00:00 [1](2) [Error] no-break space keyword\n"));
  ASSERT_EQ(view_->shown_lines.size(), 2u);

  LogViewerView::Controls keyword;
  keyword.keyword_text = no_break + " Keyword" + ideographic;
  EXPECT_EQ(filtered(keyword),
            (std::vector<std::string>{"03/16/24" + no_break + "10:00:00 [1](2) [Error] no-break space keyword"}));
  // Both headers must yield a real time for this: the first falls inside the day and the second
  // after it.
  EXPECT_EQ(filtered(dates("03/14/24", "03/14/24")),
            (std::vector<std::string>{"03/14/24" + ideographic + "09:00:00 [1](2) [Info] wide space"}));
  EXPECT_EQ(filtered(dates("03/16/24 10:00:00", "")),
            (std::vector<std::string>{"03/16/24" + no_break + "10:00:00 [1](2) [Error] no-break space keyword"}));
}

// Virtual memory the process holds now, in bytes.
rlim_t address_space_in_use() {
  std::ifstream statm("/proc/self/statm");
  rlim_t pages = 0;
  statm >> pages;
  return pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

// For real, in a child process whose address space cannot hold the file: the load ends in the error
// record instead of ending the process, and the next load works.
TEST_F(LogViewerController, ALogLargerThanTheMemoryLeftGivesTheErrorRecordAndTheViewerGoesOn) {
#if defined(SORREL_ADDRESS_SANITIZER) || defined(SORREL_THREAD_SANITIZER)
  GTEST_SKIP() << "the sanitizers reserve more address space than the limit leaves";
#endif
  const auto huge = dir_.path() / "huge.log";
  std::ofstream(huge) << "x";
  std::filesystem::resize_file(huge, std::uintmax_t{4} << 30);  // sparse: no disk space taken
  const std::string small = write("small.log", "03/14/24 09:00:00 [1](2) [Info] still working\n");
  const std::vector<std::string> expected_error = {"[ERROR reading log] [Errno 12] Cannot allocate memory: '" +
                                                   huge.string() + "'"};
  const std::vector<std::string> expected_next = {"03/14/24 09:00:00 [1](2) [Info] still working"};

  // A lowered hard limit cannot be raised again without privileges, so it is set in a child
  // process and the test runner keeps its memory.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Measured from current use, since a fixed cap might already be exceeded. 512 MiB more leaves
    // room for ordinary work and the second load, but not for 4 GiB.
    const rlim_t cap = address_space_in_use() + (rlim_t{512} << 20);
    const rlimit limit{cap, cap};
    // _exit skips destructors and exit handlers, so the child neither tears down the fixture the
    // parent still uses nor reports as a second test run. The exit code tells the parent which
    // step failed.
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
    load(huge.string());
    if (view_->shown_lines != expected_error) _exit(1);
    load(small);
    _exit(view_->shown_lines == expected_next ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the load ended the process (signal " << WTERMSIG(status) << ")";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no error record, 2: the next load failed, 3: no limit set";
}

TEST_F(LogViewerController, BrowseStartsInTheProductFolderWhenThere) {
  view_->next_log_file = std::nullopt;
  controller_->log_viewer().browse_log_file();
  // The product folder is not there yet, so the dialog opens in ProgramData itself, and cancelling
  // it adds nothing to the history.
  EXPECT_EQ(view_->dialog_start_folder, facts_->variables["ProgramData"]);
  EXPECT_TRUE(controller_->log_viewer().log_history().empty());
  const auto path = write("ProgramData/Sorrel Security/old.log", "x\n");
  view_->next_log_file = path;
  controller_->log_viewer().browse_log_file();
  view_->drain();
  EXPECT_EQ(view_->dialog_start_folder, facts_->variables["ProgramData"] + "/Sorrel Security");
  EXPECT_EQ(view_->log_choice_shown, "old.log");
}

TEST_F(LogViewerController, ExportAndCopyActOnlyOnVisibleLines) {
  load(write("sample.log", SAMPLE));
  filtered(only({}));
  view_->next_export_file = (dir_.path() / "out.log").string();
  controller_->log_viewer().export_filtered_log();
  controller_->log_viewer().copy_filtered_to_clipboard();
  view_->drain();
  EXPECT_EQ(view_->dialog_initial_name, "") << "no dialog with nothing visible";
  EXPECT_FALSE(view_->clipboard.has_value());
  EXPECT_TRUE(view_->log_feedback.empty());
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "out.log"));

  auto one = only({LogLevel::debug});
  filtered(one);
  controller_->log_viewer().copy_filtered_to_clipboard();
  view_->drain();
  EXPECT_EQ(view_->clipboard, "03/15/24 00:00:00 [1](2) [Debug] next day");
  EXPECT_EQ(view_->log_feedback, (std::vector<std::string>{"Copied 1 line"}));

  filtered(only({LogLevel::info}));
  controller_->log_viewer().copy_filtered_to_clipboard();
  view_->drain();
  // Line ends become CRLF although the source has plain line feeds. The clipboard text has them
  // between lines, while the exported file below also has one after the last line.
  EXPECT_EQ(view_->clipboard, "03/14/24 09:00:00 [1](2) [Info] first info\r\n   continuation of info");
  EXPECT_EQ(view_->log_feedback.back(), "Copied 2 lines");
  controller_->log_viewer().export_filtered_log();
  view_->drain();
  EXPECT_EQ(view_->log_feedback.back(), "Exported 2 lines to " + (dir_.path() / "out.log").string());
  // Beside the loaded log.
  EXPECT_EQ(view_->dialog_initial_name,
            (dir_.path() / "").string() +
                platform::format_local_time(std::chrono::system_clock::time_point(std::chrono::seconds(1700000000)),
                                            "sorrel_filtered_%Y%m%d_%H%M%S.log"));
  std::ifstream in(dir_.path() / "out.log", std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(written, "03/14/24 09:00:00 [1](2) [Info] first info\r\n   continuation of info\r\n");

  // Opening a file in a missing folder fails. The message is added to the log text, and the
  // feedback keeps its three earlier entries: two copies and one export.
  view_->next_export_file = (dir_.path() / "no-such-folder" / "out.log").string();
  controller_->log_viewer().export_filtered_log();
  view_->drain();
  EXPECT_NE(view_->log_text.find("\n\n[ERROR exporting] [Errno 2] No such file or directory: '"), std::string::npos)
      << view_->log_text;
  EXPECT_EQ(view_->log_feedback.size(), 3u) << "a failed export claims nothing";
}

// The product rotates, truncates or rewrites the log the viewer shows: loading it again shows the
// file as it is now or says why it cannot, and the lines already shown stay usable meanwhile.
TEST_F(LogViewerController, ALogChangedUnderTheViewerLoadsAsItIsNow) {
  namespace fs = std::filesystem;
  const std::string path = write("sorrel.log", SAMPLE);
  const std::string name = "sorrel.log";
  load(path);
  ASSERT_EQ(view_->log_line_count, "8 lines");

  // Truncated in the middle of a line: the torn line is the last one.
  fs::resize_file(path, std::string(SAMPLE).find("continuation of info") + 12);
  controller_->log_viewer().on_log_file_selected(name);
  view_->drain();
  // The cut comes 12 bytes into "continuation of info", right after its first word, which leaves
  // two leading lines, one header and the torn line.
  EXPECT_EQ(view_->log_line_count, "4 lines");
  EXPECT_EQ(view_->shown_lines.back(), "   continuation");

  // Grown by one line of 8 MiB without a line break.
  {
    std::ofstream grow(path, std::ios::binary | std::ios::app);
    // The line feed in front ends the torn line, so the count goes from 4 to 5 and the new header
    // is recognised at the start of its own line.
    grow << "\n03/14/24 10:00:00 [1](2) [Error] huge " << std::string(8 << 20, 'h');
  }
  controller_->log_viewer().on_log_file_selected(name);
  view_->drain();
  EXPECT_EQ(view_->log_line_count, "5 lines");
  EXPECT_EQ(filtered(only({LogLevel::error})).size(), 1u);
  // The text before the run of h is 38 characters long; the sum shows that a very long line is
  // kept whole.
  EXPECT_EQ(view_->shown_lines.front().size(), 8u * 1024 * 1024 + 38);

  // Replaced by another file under the same name, as a rotation does.
  const std::string other = write("other.log", "03/14/24 11:00:00 [1](2) [Debug] the new file\n");
  fs::rename(other, path);
  // The Error filter from above is still set and would hide the Debug line of the new file.
  view_->log_controls = {};
  controller_->log_viewer().on_log_file_selected(name);
  view_->drain();
  EXPECT_EQ(view_->shown_lines, (std::vector<std::string>{"03/14/24 11:00:00 [1](2) [Debug] the new file"}));

  // Deleted: the lines shown stay usable until the next load, which says what happened.
  fs::remove(path);
  EXPECT_EQ(filtered(only({LogLevel::debug})).size(), 1u);
  controller_->log_viewer().copy_filtered_to_clipboard();
  view_->drain();
  EXPECT_EQ(view_->clipboard, "03/14/24 11:00:00 [1](2) [Debug] the new file");
  controller_->log_viewer().on_log_file_selected(name);
  view_->drain();
  // The controls are cleared because Debug alone is ticked by now, and the error record is a line
  // without a log header.
  EXPECT_EQ(filtered({}),
            (std::vector<std::string>{"[ERROR reading log] [Errno 2] No such file or directory: '" + path + "'"}));

  // Replaced by a FIFO: refused at once instead of waiting for a writer.
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  controller_->log_viewer().on_log_file_selected(name);
  view_->drain();
  EXPECT_EQ(view_->shown_lines, (std::vector<std::string>{"[ERROR reading log] not a regular file: '" + path + "'"}));
}

// An export onto a full disk (a small file-size limit stands in for it) says so and claims nothing.
TEST_F(LogViewerController, AnExportCutShortByAFullDiskIsReported) {
  load(write("sample.log", SAMPLE));
  filtered({});
  view_->next_export_file = (dir_.path() / "out.log").string();
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  // Writing past the limit raises SIGXFSZ, which by default ends the process. With the signal
  // ignored the write fails with errno 27 instead, which the controller can report.
  const auto old_handler = signal(SIGXFSZ, SIG_IGN);
  rlimit small = before;
  // 64 bytes is less than the eight sample lines need. The soft limit alone is lowered, so the old
  // value can be set again without privileges.
  small.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  controller_->log_viewer().export_filtered_log();
  view_->drain();
  // The limit and the signal handling apply to the whole process, so both are restored before the
  // checks, which may themselves have output to write.
  setrlimit(RLIMIT_FSIZE, &before);
  signal(SIGXFSZ, old_handler);
  EXPECT_NE(view_->log_text.find("\n\n[ERROR exporting] [Errno 27] File too large: '" +
                                 (dir_.path() / "out.log").string() + "'"),
            std::string::npos)
      << view_->log_text;
  EXPECT_TRUE(view_->log_feedback.empty());
}

TEST_F(LogViewerController, LoadsOnAWorkerThread) {
  // Takes away the fixture's inline starter, so the work runs on real threads and the test has to
  // wait for its results.
  controller_->set_worker_starter(nullptr);
  controller_->log_viewer().add_and_load_log(write("sample.log", SAMPLE));
  // The timeline comes last from its worker: nothing of the load may still run when the test ends.
  ASSERT_TRUE(view_->drain_until([&] { return view_->log_line_count == "8 lines" && view_->timelines_shown > 0; }));
  EXPECT_EQ(view_->shown_lines.front(), "leading one");
}

// Real worker threads: a second file picked while a large one still loads, then a filter. The older
// load must never replace the newer file, and the filter works on the newer file's lines.
TEST_F(LogViewerController, ANewerLoadWinsOverAnOlderOneStillRunning) {
  controller_->set_worker_starter(nullptr);
  std::string large;
  // At 57 bytes a line this makes about 11 MB, meant to keep the older load busy while the small
  // file is picked.
  for (int i = 0; i < 200000; ++i) large += "03/14/24 09:00:00 [1](2) [Info] a line of the older file\n";
  const std::string older = write("older.log", large);
  const std::string newer = write("newer.log", SAMPLE);

  controller_->log_viewer().add_and_load_log(older);
  controller_->log_viewer().add_and_load_log(newer);
  // "8 lines" can come from the newer file alone, since the older one would give a count of
  // 200000.
  ASSERT_TRUE(view_->drain_until([&] { return view_->log_line_count == "8 lines"; })) << view_->log_line_count;

  view_->log_controls = only({LogLevel::info});
  controller_->log_viewer().apply_log_filters();
  ASSERT_TRUE(view_->drain_until([&] { return view_->log_line_count == "2 of 8 lines"; })) << view_->log_line_count;
  controller_->log_viewer()
      .apply_log_filters();  // one more round trip gives a late result of the older load time to show
  ASSERT_TRUE(view_->drain_until([&] { return view_->log_line_count == "2 of 8 lines"; })) << view_->log_line_count;
  EXPECT_EQ(view_->shown_lines.front(), "03/14/24 09:00:00 [1](2) [Info] first info");
}

}  // namespace
}  // namespace sorrel
