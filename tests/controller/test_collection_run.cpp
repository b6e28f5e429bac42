/*
 * Follows whole collection runs through the controller and checks what reaches the view, the
 * writer and the stored data. CollectionUnderTest wires the controller to fakes; go() starts a run
 * on its worker and drains the view until collecting is enabled again, after which the recorded
 * statuses, lines and calls can be read. A run makes its folder, probes section by section into
 * the shared data, copies logs, writes the reports and packs them, and the tests break, stop or
 * shrink that path at chosen points.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "controller/sorrel_support_tool_controller.h"
#include "platform/local_time.h"
#include "support/collection_fakes.h"
#include "support/recording_view.h"
#include "support/temp_dir.h"

namespace sorrel {
namespace {

using testing::FakeProbes;
using testing::FakeWriter;
using testing::RecordingView;
using testing::TempDir;

// Probes with fixed answers; tests replace them by section, or make one fail.
std::shared_ptr<FakeProbes> fixed_probes() {
  auto probes = std::make_shared<FakeProbes>();
  // Registry settings are counted by their entries, so the two here become "Registry keys
  // collected: 2 values".
  probes->answers = {
      {"sorrel_info", {{"installed", true}, {"version", "3.1.0"}}},
      {"system_info", {{"os", "Windows 11 Pro, 23H2"}}},
      {"time_sync", {{"sync_status", "Synchronized"}}},
      {"security_info", {{"bitlocker", "On"}}},
      {"bluetooth_info", {{"adapter_found", true}, {"version", "5.0"}, {"status", "OK"}}},
      {"registry_info",
       {{"Host", {{"value", "api.example.test"}, {"type", 1}}}, {"Debug", {{"value", 2}, {"type", 4}}}}},
      {"cred_providers", {{"total", 7}}},
      {"connectivity", {{"status", "Connected"}}},
      {"tls_info", {{"TLS 1.2", {{"enabled", true}}}}},
  };
  return probes;
}

// Exports only the logs asked for, as the real one does: a log not asked for counts as not exported.
class FixedGatherer : public LogGathererInterface {
 public:
  bool copy_result = true;
  // Application export works and security export fails unless a test says otherwise, so a run with
  // both selected meets a partial success.
  std::pair<bool, bool> export_result{true, false};
  LogCopyResult copy_sorrel_logs(const std::string&, const CollectionParams&, const LineSink& log) const override {
    log("  Copied: sorrel.log");
    return copy_result;
  }
  std::pair<bool, bool> export_event_logs(const std::string&, const CollectionParams& params,
                                          const LineSink& log) const override {
    // The line follows the option alone and not export_result, so it appears even in the test
    // where the export counts as failed.
    if (params.export_app_logs) log("  Application log exported");
    // A log counts as exported when it was asked for and its export works: with both options on,
    // the defaults give {true, false}.
    return {export_result.first && params.export_app_logs, export_result.second && params.export_sec_logs};
  }
};

// Holds one controller with its fakes. The fakes are shared with the controller, so a test sets
// them up after construction and before go(), and reads them when go() has returned. Changing them
// from the test during a run would race with the worker.
struct CollectionUnderTest {
  std::shared_ptr<RecordingView> view = std::make_shared<RecordingView>();
  std::shared_ptr<FakeProbes> probes = fixed_probes();
  std::shared_ptr<FixedGatherer> gatherer = std::make_shared<FixedGatherer>();
  std::shared_ptr<FakeWriter> writer = std::make_shared<FakeWriter>();
  std::shared_ptr<SorrelSupportToolController> controller;

  explicit CollectionUnderTest(CollectionParams params) {
    view->options = std::move(params);
    ControllerServices services;
    services.probes = probes;
    services.gatherer = gatherer;
    services.writer = writer;
    // A fixed local time for the run folder's name.
    services.clock = [] { return std::chrono::system_clock::from_time_t(1700000000); };
    controller = std::make_shared<SorrelSupportToolController>(view->ports(), services);
  }

  // Runs one collection to its end, whether it succeeds, fails or is stopped, since each way
  // enables collecting again. A failed ASSERT leaves this function alone, not the calling test,
  // which goes on to its own checks.
  void go() {
    controller->collect().start_collection();
    ASSERT_TRUE(view->drain_until_collect_enabled());
  }

  std::vector<std::string> status_texts() const {
    std::vector<std::string> texts;
    for (const auto& status : view->statuses) texts.push_back(status.text);
    return texts;
  }
};

CollectionParams params_in(const TempDir& dir, bool tls, bool app, bool sec, bool logs = true) {
  CollectionParams params;
  // Neither folder of this path exists beforehand, so a run that uses it also has to create both.
  params.output_path = (dir.path() / "out" / "nested").string();
  params.export_tls = tls;
  params.export_app_logs = app;
  params.export_sec_logs = sec;
  params.collect_sorrel_logs = logs;
  return params;
}

TEST(CollectionRun, FractionsFollowTheStepTotal) {
  struct Case {
    bool tls, app, sec;
    int total;
  };
  for (const Case c : {Case{false, false, false, 14}, Case{true, false, false, 15}, Case{false, true, false, 15},
                       Case{false, false, true, 15}, Case{true, true, false, 16}, Case{true, true, true, 16}}) {
    TempDir dir;
    CollectionUnderTest run(params_in(dir, c.tls, c.app, c.sec));
    run.go();
    const auto& statuses = run.view->statuses;
    // Without this stop a short list would make the unsigned subtraction below wrap around.
    ASSERT_GE(statuses.size(), 3U);
    const std::size_t counted = statuses.size() - 2;
    EXPECT_EQ(counted, static_cast<std::size_t>(c.total - 2)) << "total " << c.total;
    for (std::size_t k = 0; k < counted; ++k) {
      EXPECT_DOUBLE_EQ(statuses[k].fraction, static_cast<double>(k + 1) / c.total) << statuses[k].text;
    }
    EXPECT_EQ(statuses[counted - 1].text, "Generating reports...");
    EXPECT_EQ(statuses[counted].text, "Creating ZIP archive...");
    EXPECT_DOUBLE_EQ(statuses[counted].fraction, 0.95);
    EXPECT_EQ(statuses[counted + 1].text, "Complete!");
    EXPECT_DOUBLE_EQ(statuses[counted + 1].fraction, 1.0);
  }
}

TEST(CollectionRun, ReportsEveryStepInOrderWithEverythingOn) {
  TempDir dir;
  CollectionUnderTest run(params_in(dir, true, true, true));
  run.go();
  const std::vector<std::string> expected_statuses = {
      "Checking Sorrel installation...",   "Collecting system information...",
      "Checking time synchronization...",  "Collecting security information...",
      "Checking Bluetooth adapter...",     "Reading registry settings...",
      "Analyzing credential providers...", "Collecting network settings...",
      "Testing Sorrel connectivity...",    "Analyzing policy settings...",
      "Collecting TLS settings...",        "Copying Sorrel logs...",
      "Exporting event logs...",           "Generating reports...",
      "Creating ZIP archive...",           "Complete!"};
  EXPECT_EQ(run.status_texts(), expected_statuses);

  const std::string archive = (std::filesystem::path(run.view->options.output_path) / "SorrelSupport.zip").string();
  // Lines that start with two spaces come from the gatherer; the others come from the run itself.
  // "Event logs exported" appears although the security export failed, because one success is
  // enough.
  const std::vector<std::string> expected_lines = {"Starting diagnostic collection...",
                                                   "Sorrel Version: 3.1.0",
                                                   "OS: Windows 11 Pro, 23H2",
                                                   "Time sync: Synchronized",
                                                   "BitLocker: On",
                                                   "Bluetooth: OK (v5.0)",
                                                   "Registry keys collected: 2 values",
                                                   "Credential providers: 7 found",
                                                   "Network settings collected",
                                                   "Sorrel connectivity: Connected",
                                                   "Policy settings analyzed",
                                                   "TLS settings collected",
                                                   "  Copied: sorrel.log",
                                                   "  Application log exported",
                                                   "Event logs exported",
                                                   "\n✓ Diagnostics saved to: " + archive,
                                                   "Please send this file to Sorrel Support."};
  EXPECT_EQ(run.view->lines, expected_lines);

  const std::vector<std::string> expected_writes = {"SorrelSupport.log",   "credprov.txt",
                                                    "NetworkSettings.txt", "SorrelPolicyAnalysis.txt",
                                                    "TLSSettings.txt",     "create_zip"};
  EXPECT_EQ(run.writer->calls, expected_writes);
  EXPECT_TRUE(run.view->summary_button_visible);
  EXPECT_TRUE(run.view->results_visible);

  const Value data = run.controller->collected_data().snapshot();
  std::vector<std::string> keys;
  // Walks the items in stored order, so this also checks that sections are kept as they were
  // gathered and not sorted by name.
  for (const auto& [key, section] : data.items()) keys.push_back(key);
  const std::vector<std::string> expected_keys = {"sorrel_info",    "system_info",   "time_sync",      "security_info",
                                                  "bluetooth_info", "registry_info", "cred_providers", "network_info",
                                                  "connectivity",   "policy_info",   "tls_info"};
  EXPECT_EQ(keys, expected_keys);
  const ReportData& report = run.writer->report;
  EXPECT_TRUE(report.sorrel_log_copied);
  EXPECT_TRUE(report.app_log_exported);
  EXPECT_FALSE(report.sec_log_exported);
  // The report keeps what was asked for apart from what worked: security export is selected here
  // and yet did not succeed.
  EXPECT_TRUE(report.export_app_logs && report.export_sec_logs);
  EXPECT_EQ(report.tls_info, data["tls_info"]);
}

TEST(CollectionRun, OptionsOffSkipStepsAndLines) {
  TempDir dir;
  CollectionUnderTest run(params_in(dir, false, false, false, false));
  run.go();
  // Index 10 follows the ten probe steps at 0 to 9, as TLS is off. Skipping the logs still reports
  // a status, which keeps the step's place in the sequence.
  EXPECT_EQ(run.status_texts()[10], "Skipping Sorrel logs (not selected)...");
  const auto& lines = run.view->lines;
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Sorrel logs skipped (not selected)"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "TLS settings collected"), 0);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Event logs exported"), 0);
  EXPECT_FALSE(run.controller->collected_data().snapshot().contains("tls_info"));
  EXPECT_TRUE(run.writer->report.tls_info.empty());
  EXPECT_FALSE(run.writer->report.sorrel_log_copied);
  EXPECT_EQ(std::count(run.writer->calls.begin(), run.writer->calls.end(), "TLSSettings.txt"), 0);
}

TEST(CollectionRun, EventLogLineSaysWhetherAnyExportWorked) {
  TempDir dir;
  CollectionUnderTest run(params_in(dir, false, true, false));
  // Asked for and failed, as opposed to not asked for: the event log step still runs, and the run
  // completes with a different line.
  run.gatherer->export_result = {false, false};
  run.go();
  const auto& lines = run.view->lines;
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Event logs export completed with errors (see above)"), 1);
  EXPECT_EQ(run.status_texts().back(), "Complete!");
}

TEST(CollectionRun, BluetoothVersionDisplay) {
  struct Case {
    Value section;
    std::string line;
  };
  // In these cases the version gets a v in front unless it is one of the phrases for a missing
  // one, N/A or Unable to determine. A text such as Unknown (LMP 14) is not among them and becomes
  // vUnknown (LMP 14).
  const std::vector<Case> cases = {
      {{{"status", "OK"}, {"version", "4.2"}}, "Bluetooth: OK (v4.2)"},
      {{{"status", "No Bluetooth adapter found"}, {"version", "N/A"}}, "Bluetooth: No Bluetooth adapter found (N/A)"},
      {{{"status", "Error"}, {"version", "Unable to determine"}}, "Bluetooth: Error (Unable to determine)"},
      {{{"version", "Unknown (LMP 14)"}}, "Bluetooth: Unknown (vUnknown (LMP 14))"},
      {Value::object(), "Bluetooth: Unknown (N/A)"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    CollectionUnderTest run(params_in(dir, false, false, false));
    run.probes->answers["bluetooth_info"] = c.section;
    run.go();
    // The starting line is at 0, and version, OS, time sync and BitLocker take 1 to 4, which puts
    // Bluetooth at 5.
    EXPECT_EQ(run.view->lines.at(5), c.line);
  }
}

// The result lines of the probes that name a value (line index 1 to 7 of a run without options).
std::vector<std::string> value_lines(const RecordingView& view) {
  // Picks lines by how they start, so the registry, network and policy lines do not disturb the
  // comparison. No start is the beginning of another, so a line is taken at most once.
  std::vector<std::string> out;
  for (const std::string& line : view.lines) {
    for (const char* start : {"Sorrel Version: ", "OS: ", "Time sync: ", "BitLocker: ", "Bluetooth: ",
                              "Credential providers: ", "Sorrel connectivity: "}) {
      if (line.starts_with(start)) out.push_back(line);
    }
  }
  return out;
}

TEST(CollectionRun, ResultLinesShowValuesInTheirDisplayForm) {
  // The character codes of 4.2, held as bytes rather than text, which the lines show as b'4.2'.
  const Value version_bytes = Value::binary({52, 46, 50});
  struct Case {
    std::string label;
    std::map<std::string, Value> answers;  // by section
    std::vector<std::string> lines;
  };
  // Absent and null are different: a missing sync_status takes the default Unknown, while one that
  // is null shows None. The count 4294967295 is the largest unsigned 32-bit value and must not
  // turn negative or be cut.
  const std::vector<Case> cases = {
      {"absent fields take the line defaults",
       {{"sorrel_info", Value::object()},
        {"system_info", Value::object()},
        {"time_sync", Value::object()},
        {"security_info", Value::object()},
        {"bluetooth_info", Value::object()},
        {"cred_providers", Value::object()},
        {"connectivity", Value::object()}},
       {"Sorrel Version: Not found", "OS: Unknown", "Time sync: Unknown", "BitLocker: Unknown",
        "Bluetooth: Unknown (N/A)", "Credential providers: 0 found", "Sorrel connectivity: Unknown"}},
      {"bytes, lists, null, flags and numbers",
       {{"sorrel_info", {{"version", version_bytes}}},
        {"system_info", {{"os", Value::array({"4.2.1", "beta"})}}},
        {"time_sync", {{"sync_status", nullptr}}},
        {"security_info", {{"bitlocker", true}}},
        {"bluetooth_info", {{"status", Value::array()}, {"version", version_bytes}}},
        {"cred_providers", {{"total", Value(std::uint64_t{4294967295U})}}},
        {"connectivity", {{"status", nullptr}}}},
       {"Sorrel Version: b'4.2'", "OS: ['4.2.1', 'beta']", "Time sync: None", "BitLocker: True",
        "Bluetooth: [] (vb'4.2')", "Credential providers: 4294967295 found", "Sorrel connectivity: None"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    CollectionUnderTest run(params_in(dir, false, false, false));
    for (const auto& [section, answer] : c.answers) run.probes->answers[section] = answer;
    run.go();
    EXPECT_EQ(value_lines(*run.view), c.lines);
  }
}

// An empty output path is the working folder: the run folder is made there and the archive named
// with no folder in front.
TEST(CollectionRun, EmptyOutputPathIsTheWorkingFolder) {
  TempDir dir;
  CollectionParams params = params_in(dir, false, false, false);
  params.output_path = "";
  CollectionUnderTest run(params);
  // The working folder belongs to the whole process, so it is put back straight after the run and
  // before the checks. By then go() has waited for the run to end, so the worker does not see the
  // change.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  run.go();
  std::filesystem::current_path(previous);
  const std::string name =
      "SorrelSupport_" +
      platform::format_local_time(std::chrono::system_clock::from_time_t(1700000000), "%Y-%m-%d-%H-%M-%S");
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / name));
  EXPECT_EQ(run.status_texts().back(), "Complete!");
  EXPECT_EQ(run.view->lines.at(run.view->lines.size() - 2), "\n✓ Diagnostics saved to: SorrelSupport.zip");
}

TEST(CollectionRun, FailureInTheThirdProbeKeepsTheSectionsBeforeIt) {
  TempDir dir;
  CollectionUnderTest run(params_in(dir, true, true, true));
  // time_sync is the third probe, after sorrel_info and system_info, so exactly those two sections
  // remain.
  run.probes->failing = "time_sync";
  run.go();
  const Value data = run.controller->collected_data().snapshot();
  EXPECT_EQ(data.size(), 2U);
  EXPECT_TRUE(data.contains("sorrel_info"));
  EXPECT_TRUE(data.contains("system_info"));
  EXPECT_EQ(run.view->lines.back(), "ERROR: time_sync broke");
  EXPECT_EQ(run.view->statuses.back().text, "Error: time_sync broke");
  EXPECT_DOUBLE_EQ(run.view->statuses.back().fraction, 0.0);
  EXPECT_FALSE(run.view->summary_button_visible);
  EXPECT_TRUE(run.view->collect_enabled);
  EXPECT_TRUE(run.writer->calls.empty());
}

TEST(CollectionRun, WriterFailureKeepsEverySectionAndNoArchive) {
  TempDir dir;
  CollectionUnderTest run(params_in(dir, true, false, false));
  // All 11 sections are gathered before the first report is written, so a failing report loses
  // none of them. It does stop the run before create_zip.
  run.writer->failing = "NetworkSettings.txt";
  run.go();
  EXPECT_EQ(run.controller->collected_data().snapshot().size(), 11U);
  EXPECT_EQ(std::count(run.writer->calls.begin(), run.writer->calls.end(), "create_zip"), 0);
  EXPECT_TRUE(run.view->lines.back().starts_with("ERROR: disk full while writing "));
  EXPECT_FALSE(run.view->summary_button_visible);
  EXPECT_TRUE(run.view->collect_enabled);
}

TEST(CollectionRun, RunFolderThatCannotBeMadeEndsBeforeAnyStep) {
  TempDir dir;
  // A plain file in the place of a parent folder makes creating anything below it fail.
  std::ofstream(dir.path() / "occupied") << "a file, not a folder";
  CollectionParams params = params_in(dir, true, true, true);
  params.output_path = (dir.path() / "occupied" / "below").string();
  CollectionUnderTest run(params);
  run.go();
  ASSERT_EQ(run.view->lines.size(), 1U);
  EXPECT_TRUE(run.view->lines[0].starts_with("ERROR: ")) << run.view->lines[0];
  ASSERT_EQ(run.view->statuses.size(), 1U);
  // Drops the 7 characters of "ERROR: " to compare the same message in both places.
  EXPECT_EQ(run.view->statuses[0].text, "Error: " + run.view->lines[0].substr(7));
  EXPECT_DOUBLE_EQ(run.view->statuses[0].fraction, 0.0);
  EXPECT_TRUE(run.controller->collected_data().empty());
  EXPECT_TRUE(run.view->collect_enabled);
}

TEST(CollectionRun, MakesTheRunFolderWithMissingParentsAndTheLocalTimeName) {
  TempDir dir;
  CollectionUnderTest run(params_in(dir, false, false, false));
  run.go();
  // The expected name is formatted by the same local-time function, so the test does not depend on
  // the time zone.
  const std::string name =
      "SorrelSupport_" +
      platform::format_local_time(std::chrono::system_clock::from_time_t(1700000000), "%Y-%m-%d-%H-%M-%S");
  EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(run.view->options.output_path) / name));
  // The parts of the time are padded with zeros: 14 characters of prefix and 19 of time make 33.
  EXPECT_EQ(name.size(), std::string("SorrelSupport_2024-03-05-14-07-09").size());
}

// A folder of the run's name that someone else made (a guessable name in a shared folder) is
// never used: the run takes the next free name, and its files never meet the planted ones.
TEST(CollectionRun, NeverUsesARunFolderItDidNotMake) {
  TempDir dir;
  CollectionParams params = params_in(dir, false, false, false);
  const std::string name =
      "SorrelSupport_" +
      platform::format_local_time(std::chrono::system_clock::from_time_t(1700000000), "%Y-%m-%d-%H-%M-%S");
  const std::filesystem::path planted = std::filesystem::path(params.output_path) / name;
  std::filesystem::create_directories(planted);
  // The link occupies the name of a report; a run that wrote its report into this folder would
  // follow it to a file outside.
  std::filesystem::create_symlink(dir.path() / "victim", planted / "SorrelSupport.log");
  // The clock is fixed, so both runs want the same name as the planted folder: the first ends up
  // with _2 and the second with _3.
  CollectionUnderTest first(params);
  first.go();
  CollectionUnderTest second(params);
  second.go();
  EXPECT_EQ(first.status_texts().back(), "Complete!");
  EXPECT_EQ(second.status_texts().back(), "Complete!");
  // Two runs of the same second: two folders of their own.
  EXPECT_TRUE(std::filesystem::is_directory(planted.string() + "_2"));
  EXPECT_TRUE(std::filesystem::is_directory(planted.string() + "_3"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(planted), std::filesystem::directory_iterator()), 1);
}

TEST(CollectionRun, StartResetsTheResultsBeforeTheWorkerRuns) {
  TempDir dir;
  CollectionUnderTest run(params_in(dir, false, false, false));
  run.controller->collected_data().store("stale", Value::object());
  run.view->lines = {"old line"};
  run.controller->collect().start_collection();
  // Nothing posted has run yet: the synchronous part alone.
  const std::vector<std::string> expected = {"disable_collect", "hide_view_summary_button", "show_results_area",
                                             "clear_results"};
  EXPECT_EQ(run.view->calls, expected);
  EXPECT_TRUE(run.view->lines.empty());
  // The worker may still be running; waiting for it here keeps it from outliving the test's
  // objects.
  ASSERT_TRUE(run.view->drain_until_collect_enabled());
  EXPECT_FALSE(run.controller->collected_data().snapshot().contains("stale"));
}

// The headless collector ends its process as soon as the run returns, so no part of the run may
// still be going on in another thread by then.
TEST(CollectionRun, RunOnTheCallingThreadIsWhollyDoneWhenItReturns) {
  TempDir dir;
  CollectionUnderTest run(params_in(dir, true, true, true));
  run.controller->collect().run_collection();
  ASSERT_FALSE(run.writer->calls.empty());
  EXPECT_EQ(run.writer->calls.back(), "create_zip");
  // The set holds this thread's id and no other, so no recorded writer call came from a helper
  // thread.
  EXPECT_EQ(run.writer->threads, std::set<std::thread::id>{std::this_thread::get_id()});
  // The work is done, but the calls to the view stay queued until this drain.
  run.view->drain();
  EXPECT_TRUE(run.view->collect_enabled);
  EXPECT_EQ(run.status_texts().back(), "Complete!");
}

TEST(CollectionRun, StoppedRunEndsAtTheNextStepAndLeavesNoRunFolder) {
  TempDir dir;
  CollectionUnderTest run(params_in(dir, true, true, true));
  // Called from inside the third probe, on the worker. The stop takes effect at the next step, not
  // in the middle of the probe. Capturing run by reference works because go() waits for the run to
  // end.
  run.probes->on_probe = [&](const std::string& name) {
    if (name == "time_sync") run.controller->collect().stop_collection();  // the user closes the window
  };
  run.go();
  EXPECT_TRUE(std::filesystem::exists(run.view->options.output_path));
  EXPECT_TRUE(std::filesystem::is_empty(run.view->options.output_path)) << "no run folder left behind";
  EXPECT_TRUE(run.writer->calls.empty());
  EXPECT_EQ(run.view->lines.back(), "Collection stopped");
  // A stop ends in a state of its own, neither "Complete!" nor an error, and offers no archive.
  EXPECT_EQ(run.view->statuses.back().text, "Stopped");
  EXPECT_FALSE(run.view->summary_button_visible);
  EXPECT_TRUE(run.view->archive_shown.empty());
  EXPECT_TRUE(run.view->collect_enabled);

  // The next run starts afresh and ends with its archive offered.
  run.probes->on_probe = nullptr;
  // Uses the same controller again: the earlier stop must not carry over, or this run would end
  // early too.
  run.go();
  EXPECT_EQ(run.view->statuses.back().text, "Complete!");
  EXPECT_EQ(run.view->archive_shown,
            (std::filesystem::path(run.view->options.output_path) / "SorrelSupport.zip").string());
}

}  // namespace
}  // namespace sorrel
