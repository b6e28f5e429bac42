/*
 * Plays recordings on a copy of the demo computer: the product log level is raised, a network
 * trace may start, time passes, and the recording is stopped, abandoned or cut off. The tests then
 * check that level, trace and marker file are put back and what the archive holds. Recording makes
 * this repeatable with a clock the test moves, work that runs inline and a tick the test calls by
 * hand. Answers still wait in the view's queue, so a test drains the view before it looks at
 * results.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/collect_fixture.h"
#include "controller/log_level.h"
#include "controller/recording_marker.h"
#include "controller/reproduction_recorder.h"
#include "controller/sorrel_support_tool_controller.h"
#include "platform/local_time.h"
#include "support/case_printing.h"
#include "support/quiet_probes.h"
#include "support/recording_view.h"
#include "support/temp_dir.h"

namespace sorrel {
namespace {

namespace fs = std::filesystem;
using std::chrono::minutes;
using std::chrono::seconds;
using testing::TempDir;
using Phase = CollectView::RecordingPhase;

// The recording's choices come from here; every phase shown is kept.
class RecorderView : public testing::RecordingView {
 public:
  // Handed out as they stand when asked for, so a test sets them before start_recording().
  RecordingChoices choices;
  std::vector<Phase> phases;
  RecordingChoices recording_choices() const override { return choices; }
  void show_recording_phase(Phase phase) override { phases.push_back(phase); }
};

// The computer's own console tools, each run noted by program name and arguments.
class NotingCommands : public platform::CommandRunner {
 public:
  explicit NotingCommands(std::shared_ptr<const platform::CommandRunner> inner) : inner_(std::move(inner)) {}
  platform::CommandResult run_hidden(const std::string& program, const std::vector<std::string>& args,
                                     int timeout_seconds) const override {
    {
      // Noted before the tool runs, so an attempt to start a missing tool is on the list too. The
      // block ends the lock before the call, which may take long and must not hold up other runs
      // or readers.
      std::lock_guard lock(mutex_);
      runs_.push_back(fs::path(program).filename().string() + " " + join(args));
    }
    return inner_->run_hidden(program, args, timeout_seconds);
  }
  // Gives the arguments of one program's runs, oldest first. The name is the file name without its
  // folder, and the added space makes it match as a whole; a run without arguments comes back as
  // an empty string.
  std::vector<std::string> runs(const std::string& program) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> found;
    for (const auto& run : runs_) {
      if (run.starts_with(program + " ")) found.push_back(run.substr(program.size() + 1));
    }
    return found;
  }

 private:
  static std::string join(const std::vector<std::string>& args) {
    std::string text;
    // Arguments are joined without quotes, so one that contains a space looks like two in the
    // noted text.
    for (const auto& arg : args) text += (text.empty() ? "" : " ") + arg;
    return text;
  }
  std::shared_ptr<const platform::CommandRunner> inner_;
  mutable std::mutex mutex_;
  mutable std::vector<std::string> runs_;
};

// Writes local time to the whole second, and that stamp is what places the line inside or outside
// the recording's window.
std::string product_log_line(std::chrono::system_clock::time_point when, const std::string& text) {
  return platform::format_local_time(when, "%m/%d/%y %H:%M:%S") + " [4120](5532) [Trace] " + text + "\n";
}

// A copy of the demo computer, a controller on it with a clock the test moves, and a recorder
// whose slow parts run inline.
struct Recording {
  // The order of the members matters: machine and output are derived from dir, and product_folder
  // from machine. Being first, the temporary folder is also the last to go.
  TempDir dir;
  fs::path machine = testing::copy_demo_machine(dir);
  fs::path output = dir.path() / "out";
  fs::path product_folder = machine / "ProgramData" / "Sorrel Security";
  // Cut to whole seconds, because log lines, folder names and messages carry no fractions. It is
  // shared by pointer so that the clock given to the controller sees each advance().
  std::shared_ptr<std::chrono::system_clock::time_point> now = std::make_shared<std::chrono::system_clock::time_point>(
      std::chrono::floor<seconds>(std::chrono::system_clock::now()));
  // Keeps the first time while now moves on; the expected texts are worked out from it.
  std::chrono::system_clock::time_point start = *now;
  platform::Host host;
  std::shared_ptr<NotingCommands> commands;
  std::shared_ptr<RecorderView> view;
  std::shared_ptr<SorrelSupportToolController> controller;
  std::shared_ptr<ReproductionRecorder> recorder;
  std::function<bool()> ticker;

  explicit Recording(const std::function<void(fs::path&)>& change_machine = {}) {
    // One product log with a line just outside the recording's window and one just inside it.
    std::vector<fs::path> logs;
    // The paths are gathered before anything is removed, since it is unspecified whether a
    // directory_iterator notices files deleted during its walk.
    for (const auto& entry : fs::directory_iterator(product_folder)) logs.push_back(entry.path());
    for (const auto& log : logs) fs::remove(log);
    // The window opens 5 minutes before the start, so the line at minus 6 minutes has to be cut
    // and the one at minus 4 kept.
    testing::write_file_bytes(product_folder / "sorrel.log",
                              product_log_line(start - minutes(6), "before the window") +
                                  product_log_line(start - minutes(4), "inside the window"));
    // Called before the host is built from this folder, so that edits to machine.json are in place
    // by then.
    if (change_machine) change_machine(machine);
    host = platform::make_simulated_host(machine.string());
    commands = std::make_shared<NotingCommands>(host.commands);
    // Has to happen before attach(), which builds the controller's services from this host; with
    // the plain runner in them no run would be noted.
    host.commands = commands;
    attach();
    view->options.output_path = output.string();
  }

  // A controller and a recorder on the same computer, as a new start of the tool makes them.
  void attach() {
    // The new view starts without choices, lines or statuses, while host, commands and clock stay.
    // The raised level, the marker and the noted runs therefore outlast the change, as they would
    // on a real computer.
    view = std::make_shared<RecorderView>();
    view->options.output_path = output.string();
    controller = std::make_shared<SorrelSupportToolController>(
        view->ports(), testing::quiet_services(host, [clock = now] { return *clock; }));
    recorder = std::make_shared<ReproductionRecorder>(controller);
    // The work is done when this returns, yet what it posts to the view is still queued until the
    // next drain.
    recorder->run_worker = [](const std::function<void()>& work) { work(); };
    // No timer runs; a test calls ticker() itself, and true means that ticks go on. The lambda
    // holds this, so a Recording must not be moved or copied after it is built.
    recorder->start_ticking = [this](std::function<bool()> tick) { ticker = std::move(tick); };
  }

  // Read from the simulated registry and not from the recorder, so it shows what really was
  // written; empty when no level can be read.
  std::optional<std::string> level() const {
    const auto level = current_loglevel(*host.registry);
    return level ? std::optional(level_word(*level)) : std::nullopt;
  }
  fs::path marker() const { return product_folder / RECORDING_MARKER_NAME; }
  void advance(seconds by) { *now += by; }
  bool has_line(const std::string& text) const {
    return std::find(view->lines.begin(), view->lines.end(), text) != view->lines.end();
  }
  bool has_line_starting(const std::string& text) const {
    return std::any_of(view->lines.begin(), view->lines.end(),
                       [&](const auto& line) { return line.starts_with(text); });
  }
  // The files of the one archive in the output folder, unpacked.
  std::map<std::string, std::string> archive() const {
    // Anything but exactly one archive, or one that does not unpack, gives an empty map, and the
    // callers then miss the files they look for. Folders are dropped from the names, so of two
    // files with the same name the later one stays.
    const auto archives = testing::entries_of(output, ".zip");
    if (archives.size() != 1) return {};
    const fs::path unpacked = dir.path() / "unpacked";
    if (!testing::unpack(archives.front(), unpacked)) return {};
    std::map<std::string, std::string> files;
    for (const auto& [path, bytes] : testing::files_under(unpacked)) files[path.filename().string()] = bytes;
    return files;
  }
};

TEST(ReproductionRecorder, StopPutsLevelBackStopsTraceAndCollectsTheRecordingWindow) {
  Recording run;
  run.view->choices.network_trace = true;
  // The level the demo computer starts with, and so the one that has to be back at the end.
  ASSERT_EQ(run.level(), "debug");

  run.recorder->start_recording();
  run.view->drain();
  ASSERT_EQ(run.recorder->phase(), Phase::recording);
  EXPECT_EQ(run.level(), "trace");
  EXPECT_TRUE(run.has_line("Log level set to: trace"));
  // The marker must be on disk while the recording runs: it alone tells a later start which level
  // to restore and which trace to stop.
  const auto marker = load_recording_marker(run.marker().string());
  ASSERT_TRUE(marker);
  EXPECT_EQ(marker->restore_level, ProductLogLevel::debug);
  EXPECT_EQ(marker->trace, TraceTool::pktmon);
  // The trace file lies in the run folder the collection will use, named by the tool alone.
  const fs::path run_folder =
      run.output / ("SorrelSupport_" + platform::format_local_time(run.start, "%Y-%m-%d-%H-%M-%S"));
  const auto starts = run.commands->runs("pktmon.exe");
  ASSERT_EQ(starts.size(), 1u);
  // The whole command is compared, with the file in its absolute form, so a changed size or log
  // mode shows up here as well.
  EXPECT_EQ(starts[0], "start --capture --file-name " + (fs::absolute(run_folder) / "NetworkTrace.etl").string() +
                           " --file-size 512 --log-mode circular");

  run.advance(minutes(7));
  ASSERT_TRUE(run.ticker);
  // No limit was chosen, so the 15 minutes come from the default: after 7 minutes the text reads
  // 7:00 of 15:00 and the fraction is 7/15, about 0.467.
  EXPECT_TRUE(run.ticker());
  EXPECT_EQ(run.view->statuses.back().text, "Recording\u2026 reproduce the problem, then press Stop (7:00 of 15:00)");
  EXPECT_NEAR(run.view->statuses.back().fraction, 7.0 / 15.0, 1e-9);

  run.recorder->stop_recording();
  // The stop is followed by the collection, and the checks below count on idle coming after both.
  ASSERT_TRUE(run.view->drain_until([&] { return run.recorder->phase() == Phase::idle; }));
  EXPECT_EQ(run.level(), "debug");
  EXPECT_TRUE(run.has_line("Log level set to: debug"));
  EXPECT_EQ(run.commands->runs("pktmon.exe").back(), "stop");
  EXPECT_FALSE(fs::exists(run.marker()));
  EXPECT_FALSE(run.ticker());  // no more ticks after the stop

  ASSERT_TRUE(run.recorder->last_outcome());
  EXPECT_TRUE(run.recorder->last_outcome()->complete()) << run.recorder->last_outcome()->error;
  // The results keep the recording's lines above the run's.
  EXPECT_FALSE(std::count(run.view->calls.begin(), run.view->calls.end(), "clear_results") > 1);
  // With a start at 10:00:00 this would read from 10:00:00 to 10:07:00, with logs collected from
  // 09:55:00.
  EXPECT_TRUE(run.has_line("Recording from " + platform::format_local_time(run.start, "%Y-%m-%d %H:%M:%S") + " to " +
                           platform::format_local_time(run.start + minutes(7), "%H:%M:%S") + "; logs collected from " +
                           platform::format_local_time(run.start - minutes(5), "%H:%M:%S")));
  // Event logs from 5 minutes before the start to now: 12 minutes.
  const auto exports = run.commands->runs("wevtutil.exe");
  ASSERT_EQ(exports.size(), 2u);
  // The limit is in milliseconds: 5 + 7 minutes are 12 * 60 * 1000 = 720000. The closing bracket
  // keeps a longer number such as 7200000 from matching.
  EXPECT_NE(exports[0].find("timediff(@SystemTime) <= 720000]"), std::string::npos) << exports[0];

  const auto files = run.archive();
  ASSERT_TRUE(files.contains("NetworkTrace.etl"));
  // Compared byte for byte with the demo computer's own trace, so the collection must pass it on
  // unchanged.
  EXPECT_EQ(files.at("NetworkTrace.etl"), testing::read_file_bytes(run.machine / "Traces" / "NetworkTrace.etl"));
  ASSERT_TRUE(files.contains("Sorrel.Log"));
  // The log was written as sorrel.log and arrives as Sorrel.Log; the lookup in the map heeds case.
  EXPECT_EQ(files.at("Sorrel.Log").find("before the window"), std::string::npos);
  EXPECT_NE(files.at("Sorrel.Log").find("inside the window"), std::string::npos);
  ASSERT_TRUE(files.contains("Recording.txt"));
  const std::string& note = files.at("Recording.txt");
  EXPECT_NE(note.find("(stopped by the user)"), std::string::npos) << note;
  EXPECT_NE(note.find("Product log level: trace, put back to debug"), std::string::npos) << note;
  EXPECT_NE(note.find("Network trace: NetworkTrace.etl (pktmon)"), std::string::npos) << note;
  EXPECT_FALSE(fs::exists(run_folder));
}

TEST(ReproductionRecorder, TimeLimitStopsTheRecordingByItself) {
  Recording run;
  run.view->choices.time_limit = seconds(90);
  run.recorder->start_recording();
  run.view->drain();
  ASSERT_EQ(run.recorder->phase(), Phase::recording);
  EXPECT_TRUE(run.has_line_starting("Recording since "));

  // One second short of the limit the tick still asks for more. At exactly 90 seconds it returns
  // false and the recording ends, though the test does not call stop_recording().
  run.advance(seconds(89));
  EXPECT_TRUE(run.ticker());
  EXPECT_EQ(run.level(), "trace");
  run.advance(seconds(1));
  EXPECT_FALSE(run.ticker());
  ASSERT_TRUE(run.view->drain_until([&] { return run.recorder->phase() == Phase::idle; }));
  EXPECT_EQ(run.level(), "debug");
  EXPECT_TRUE(run.has_line("Recording stopped at " + platform::format_local_time(run.start + seconds(90), "%H:%M:%S") +
                           " after 1:30 (time limit of 90 seconds reached)"));
  EXPECT_TRUE(run.commands->runs("pktmon.exe").empty()) << "no trace was asked for";
  ASSERT_TRUE(run.recorder->last_outcome());
  EXPECT_TRUE(run.recorder->last_outcome()->complete());
  const auto files = run.archive();
  ASSERT_TRUE(files.contains("Recording.txt"));
  EXPECT_NE(files.at("Recording.txt").find("(time limit of 90 seconds reached)"), std::string::npos);
  EXPECT_NE(files.at("Recording.txt").find("Network trace: not asked for"), std::string::npos);
  EXPECT_FALSE(files.contains("NetworkTrace.etl"));
  EXPECT_FALSE(fs::exists(run.marker()));
}

TEST(ReproductionRecorder, WindowClosedEndsWithoutCollectionAndPutsEverythingBack) {
  Recording run;
  run.view->choices.network_trace = true;
  run.recorder->start_recording();
  run.view->drain();
  ASSERT_EQ(run.recorder->phase(), Phase::recording);

  bool done = false;
  // The callback tells the caller that closing may go on, so it has to come after level, trace and
  // marker are dealt with.
  run.recorder->abandon_recording([&done] { done = true; });
  ASSERT_TRUE(run.view->drain_until([&] { return done; }));
  EXPECT_EQ(run.recorder->phase(), Phase::idle);
  EXPECT_EQ(run.level(), "debug");
  EXPECT_EQ(run.commands->runs("pktmon.exe").back(), "stop");
  EXPECT_FALSE(fs::exists(run.marker()));
  // No outcome, because an abandoned recording is not collected.
  EXPECT_FALSE(run.recorder->last_outcome());
  // Nothing half-made stays: neither the run folder with its trace nor an archive.
  EXPECT_TRUE(!fs::exists(run.output) || fs::is_empty(run.output));
}

TEST(ReproductionRecorder, WindowClosedWhileTheTraceStartsEndsOnceItHasStarted) {
  Recording run;
  run.view->choices.network_trace = true;
  run.recorder->start_recording();
  ASSERT_EQ(run.recorder->phase(), Phase::starting);  // the trace's answer is still queued
  bool done = false;
  run.recorder->abandon_recording([&done] { done = true; });
  // Closing has to wait here: if the process ended now, the trace that was just started would go
  // on with nothing left to stop it.
  EXPECT_FALSE(done);
  ASSERT_TRUE(run.view->drain_until([&] { return done; }));
  EXPECT_EQ(run.level(), "debug");
  EXPECT_EQ(run.commands->runs("pktmon.exe").back(), "stop");
  EXPECT_FALSE(fs::exists(run.marker()));
}

TEST(ReproductionRecorder, NextStartPutsBackWhatAnEndedProcessLeftChanged) {
  Recording run;
  run.view->choices.network_trace = true;
  run.recorder->start_recording();
  run.view->drain();
  ASSERT_EQ(run.level(), "trace");
  ASSERT_TRUE(fs::exists(run.marker()));

  // The process ends here: its recorder is gone without a stop, and a new start attaches anew.
  run.recorder.reset();
  run.attach();
  // The new recorder knows nothing of the old one, so the level and the tool to stop come from the
  // marker. True says that there was one; the work itself may still need the view's queue.
  ASSERT_TRUE(run.recorder->restore_after_abnormal_end());
  ASSERT_TRUE(run.view->drain_until([&] { return run.recorder->phase() == Phase::idle; }));
  EXPECT_EQ(run.level(), "debug");
  EXPECT_TRUE(run.view->results_visible);
  EXPECT_TRUE(run.has_line("A recording did not end (started " +
                           platform::format_local_time(run.start, "%Y-%m-%d %H:%M:%S") +
                           "): putting back what it changed"));
  EXPECT_TRUE(run.has_line("Log level set to: debug"));
  EXPECT_TRUE(run.has_line("  Network trace stopped"));
  EXPECT_EQ(run.commands->runs("pktmon.exe").back(), "stop");
  EXPECT_FALSE(fs::exists(run.marker()));
  // Said once: the start after that finds nothing to put back.
  run.attach();
  EXPECT_FALSE(run.recorder->restore_after_abnormal_end());
}

TEST(ReproductionRecorder, MarkerTakesOnlyKnownLevelsAndToolsAndIsRemovedAfterOneAttempt) {
  Recording run;
  // Neither value is a known word, so no level is written and no program run. The marker goes all
  // the same, or each later start would meet it again.
  testing::write_file_bytes(run.marker(), R"({"restore_level": "2; reg delete", "trace": "cmd.exe", "started": "x"})");
  ASSERT_TRUE(run.recorder->restore_after_abnormal_end());
  run.view->drain();
  EXPECT_TRUE(run.has_line("  Nothing to put back"));
  EXPECT_TRUE(run.commands->runs("pktmon.exe").empty());
  EXPECT_TRUE(run.commands->runs("netsh.exe").empty());
  EXPECT_EQ(run.level(), "debug");
  EXPECT_FALSE(fs::exists(run.marker()));
}

// Whoever can write the product data directory may plant links at the marker's names and at the
// run folder's: the recording writes through none of them and uses a run folder of its own.
TEST(ReproductionRecorder, WritesThroughNoPlantedLink) {
  Recording run;
  const fs::path victim = run.dir.path() / "victim.txt";
  testing::write_file_bytes(victim, "keep");
  // A write that followed this link would end up in victim.txt, whose content is compared at the
  // end.
  fs::create_symlink(victim, run.product_folder / "SorrelSupportRecording.json.new");
  const std::string taken = "SorrelSupport_" + platform::format_local_time(run.start, "%Y-%m-%d-%H-%M-%S");
  // The folder named after this second already exists and holds a link at the note's name. The
  // recording therefore has to take the next free name, which ends in _2, and not share the
  // folder.
  fs::create_directories(run.output / taken);
  fs::create_symlink(victim, run.output / taken / RECORDING_NOTE_FILE);

  run.recorder->start_recording();
  run.view->drain();
  ASSERT_EQ(run.recorder->phase(), Phase::recording);
  // A planted link must not become the marker by being renamed into its place.
  EXPECT_FALSE(fs::is_symlink(run.marker()));
  ASSERT_TRUE(load_recording_marker(run.marker().string()));
  EXPECT_EQ(load_recording_marker(run.marker().string())->restore_level, ProductLogLevel::debug);
  EXPECT_TRUE(fs::is_directory(run.output / (taken + "_2")));
  run.recorder->stop_recording();
  ASSERT_TRUE(run.view->drain_until([&] { return run.recorder->phase() == Phase::idle; }));
  ASSERT_TRUE(run.recorder->last_outcome());
  EXPECT_TRUE(run.recorder->last_outcome()->complete()) << run.recorder->last_outcome()->error;
  EXPECT_TRUE(run.archive().count(RECORDING_NOTE_FILE));
  EXPECT_EQ(testing::read_file_bytes(victim), "keep");
  EXPECT_TRUE(fs::is_symlink(run.output / taken / RECORDING_NOTE_FILE));  // left as it was found
}

TEST(ReproductionRecorder, TextFromAMarkerIsShownEscaped) {
  Recording run;
  // The doubled backslashes put JSON escapes into the file, and these turn into control characters
  // when it is parsed. In the log, the escape character must appear as the four visible characters
  // \x1B, since a terminal would act on the raw one.
  testing::write_file_bytes(run.marker(),
                            "{\"restore_level\": \"info\", \"started\": \"\\u001b[2J2026\", "
                            "\"run_folder\": \"C:\\\\x\\u001b]0;owned\\u0007\"}");
  ASSERT_TRUE(run.recorder->restore_after_abnormal_end());
  run.view->drain();
  for (const std::string& line : run.view->lines) {
    EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
    EXPECT_EQ(line.find('\x07'), std::string::npos) << line;
  }
  EXPECT_TRUE(run.has_line("A recording did not end (started \\x1B[2J2026): putting back what it changed"));
  EXPECT_TRUE(run.has_line("  Its unfinished files stay in: C:\\x\\x1B]0;owned\\x07"));
  // "info" is a known level and is applied, although the computer stood at debug and the other
  // fields hold odd text.
  EXPECT_EQ(run.level(), "info");
}

// A trace tool that is missing or fails: the recording goes on without it, and says so.
struct TraceCase {
  const char* name;
  const char* absent_tools;         // JSON list
  const char* pktmon_start_answer;  // a commands entry put first, or ""
  const char* expected_line;
  const char* expected_tool;  // "pktmon", "netsh" or "" for none
};

SORREL_PRINT_CASE_AS(TraceCase, std::string(c.name))

class TraceTools : public ::testing::TestWithParam<TraceCase> {};

TEST_P(TraceTools, RecordingWorksWithOrWithoutTheTrace) {
  const TraceCase c = GetParam();
  Recording run([&c](fs::path& machine) {
    Value json = Value::parse(testing::read_file_bytes(machine / "machine.json"));
    json["absent_tools"] = Value::parse(c.absent_tools);
    // Goes to the front, ahead of what the demo computer already answers for a pktmon start; an
    // empty string leaves the list alone.
    if (*c.pktmon_start_answer) json["commands"].insert(json["commands"].begin(), Value::parse(c.pktmon_start_answer));
    testing::write_file_bytes(machine / "machine.json", json.dump(2));
  });
  run.view->choices.network_trace = true;
  run.recorder->start_recording();
  run.view->drain();
  ASSERT_EQ(run.recorder->phase(), Phase::recording);
  EXPECT_TRUE(run.has_line(c.expected_line)) << ::testing::PrintToString(run.view->lines);
  EXPECT_EQ(run.level(), "trace");
  const auto marker = load_recording_marker(run.marker().string());
  // Expected even when no trace runs, because the raised level alone is reason enough to need
  // restoring.
  ASSERT_TRUE(marker);
  EXPECT_EQ(marker->trace ? trace_tool_name(*marker->trace) : "", c.expected_tool);

  run.advance(minutes(2));
  run.recorder->stop_recording();
  ASSERT_TRUE(run.view->drain_until([&] { return run.recorder->phase() == Phase::idle; }));
  EXPECT_EQ(run.level(), "debug");
  ASSERT_TRUE(run.recorder->last_outcome());
  EXPECT_TRUE(run.recorder->last_outcome()->complete());
  EXPECT_FALSE(fs::exists(run.marker()));
  const auto files = run.archive();
  // The archive holds a trace exactly when a tool was expected to run: an empty name begins with
  // the terminating zero.
  EXPECT_EQ(files.contains("NetworkTrace.etl"), *c.expected_tool != '\0');
  // The trace has to be ended by the tool that began it, and netsh takes "trace stop" where pktmon
  // takes "stop".
  if (std::string(c.expected_tool) == "netsh") {
    EXPECT_EQ(run.commands->runs("netsh.exe").back(), "trace stop");
  }
  if (!*c.expected_tool) {
    EXPECT_TRUE(run.has_line("  The recording goes on without a network trace"));
    EXPECT_NE(files.at("Recording.txt").find("Network trace: not recorded"), std::string::npos);
  }
}

// A missing pktmon leads to netsh, but a pktmon that starts and fails with exit code 5 does not:
// the recording then goes on without a trace. The pattern has eight entries, one for each argument
// from "start" to "circular". The case names become part of the test names, so they must be unique
// and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, TraceTools,
    ::testing::Values(
        TraceCase{"PktmonMissingNetshUsed", R"(["pktmon.exe"])", "",
                  "  pktmon is not available (The system cannot find the file specified.); using netsh trace", "netsh"},
        TraceCase{"BothMissing", R"(["pktmon.exe", "netsh.exe"])", "",
                  "  Network trace not started: netsh could not start: The system cannot find the file specified.", ""},
        TraceCase{"PktmonFails", "[]",
                  R"({"program": "pktmon.exe", "args_pattern": ["start", ".*", ".*", ".*", ".*", ".*", ".*", ".*"],
                      "exit_code": 5, "stderr": "Access is denied.\r\n"})",
                  "  Network trace not started: pktmon exit 5: Access is denied.", ""}),
    [](const ::testing::TestParamInfo<TraceCase>& info) { return std::string(info.param.name); });

TEST(ReproductionRecorder, LevelThatCannotBeRaisedLeavesTheRecordingGoingAndNothingToPutBack) {
  Recording run([](fs::path& machine) {
    Value json = Value::parse(testing::read_file_bytes(machine / "machine.json"));
    // Writing is refused but reading is not, so the recorder can still learn the level and fails
    // when it tries to raise it.
    json["registry_faults"] = Value::parse(
        R"([{"key": "HKEY_LOCAL_MACHINE\\SOFTWARE\\Sorrel Security\\SorrelCredProv", "operation": "write",
             "error": "access_denied"}])");
    testing::write_file_bytes(machine / "machine.json", json.dump(2));
  });
  run.recorder->start_recording();
  run.view->drain();
  ASSERT_EQ(run.recorder->phase(), Phase::recording);
  EXPECT_TRUE(run.has_line("ERROR: Administrator privileges required"));
  // Nothing was changed, so there must be no marker either; one left here would make the next
  // start put back a level that was never touched.
  EXPECT_FALSE(fs::exists(run.marker()));
  run.recorder->stop_recording();
  ASSERT_TRUE(run.view->drain_until([&] { return run.recorder->phase() == Phase::idle; }));
  // One error line belongs to the failed raise at the start; a second would show that the stop
  // tried to write as well.
  EXPECT_EQ(std::count(run.view->lines.begin(), run.view->lines.end(), "ERROR: Administrator privileges required"), 1)
      << "no attempt to put back a level that never changed";
  EXPECT_TRUE(run.recorder->last_outcome()->complete());
  EXPECT_NE(run.archive().at("Recording.txt").find("Product log level: left as it was"), std::string::npos);
}

TEST(ReproductionRecorder, WithoutProgramDataNothingIsChangedAndNothingStarts) {
  Recording run([](fs::path& machine) {
    Value json = Value::parse(testing::read_file_bytes(machine / "machine.json"));
    // The marker's folder lies under ProgramData, so without the variable there is no place to
    // note what must be put back. The start has to fail before the level is raised or a trace
    // begins.
    json["environment"].erase("ProgramData");
    testing::write_file_bytes(machine / "machine.json", json.dump(2));
  });
  run.view->choices.network_trace = true;
  run.recorder->start_recording();
  run.view->drain();
  EXPECT_EQ(run.recorder->phase(), Phase::idle);
  EXPECT_TRUE(run.has_line_starting("ERROR: Recording not started: the environment variable ProgramData is not set"));
  // rfind with position 0 tests the beginning alone, as the reason follows the prefix.
  EXPECT_EQ(run.recorder->start_error().rfind("Recording not started: ", 0), 0u);
  EXPECT_EQ(run.level(), "debug");
  EXPECT_TRUE(run.commands->runs("pktmon.exe").empty());
  EXPECT_EQ(run.view->statuses.back().text, "Error: Recording not started");
}

TEST(ReproductionRecorder, RedactingLeavesTheBinaryTraceOut) {
  Recording run;
  // Redaction outweighs the choice of a trace: with both set, pktmon is not run at all, and the
  // rest of the recording is still collected in full.
  run.view->options.redact = true;
  run.view->choices.network_trace = true;
  run.recorder->start_recording();
  run.view->drain();
  ASSERT_EQ(run.recorder->phase(), Phase::recording);
  EXPECT_TRUE(run.has_line("Network trace left out: a binary trace cannot be redacted"));
  EXPECT_TRUE(run.commands->runs("pktmon.exe").empty());
  run.recorder->stop_recording();
  ASSERT_TRUE(run.view->drain_until([&] { return run.recorder->phase() == Phase::idle; }));
  EXPECT_TRUE(run.recorder->last_outcome()->complete());
}

}  // namespace
}  // namespace sorrel
