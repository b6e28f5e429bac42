/*
 * Checks the result that a collection run hands back: the state of each step, the findings, the
 * archive path and the error. OutcomeRun joins the real controller to fake probes, gatherer,
 * writer and view; run_collection works on the calling thread and returns the outcome, while calls
 * to the view are posted and take effect when the view is drained. The tests cover a full run, a
 * failing probe, a redacted run, and one where the workers are held back and started by hand.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>

#include "controller/sorrel_support_tool_controller.h"
#include "report/redaction.h"
#include "support/collection_fakes.h"
#include "support/recording_view.h"
#include "support/temp_dir.h"

namespace sorrel {
namespace {

using testing::FakeProbes;
using testing::FakeWriter;
using testing::RecordingView;
using testing::TempDir;

std::shared_ptr<FakeProbes> outcome_probes() {
  // These answers are read back as findings, so the skew of 135 seconds and the code 503 must
  // match the expectations in the tests.
  auto probes = std::make_shared<FakeProbes>();
  // Puts a user name into the message of a failing probe, so a test can see that the error arrives
  // word for word.
  probes->failure_suffix = " for CONTOSO\\jsmith";
  probes->answers = {
      {"sorrel_info", {{"installed", true}, {"version", "4.3.1.207"}}},
      {"system_info", {{"os", "Windows 11 Pro"}}},
      {"time_sync", {{"sync_status", "Not Synchronized"}, {"time_skew_seconds", 135}}},
      {"bluetooth_info", {{"status", "OK"}, {"version", "4.0"}, {"meets_requirement", true}}},
      {"cred_providers", {{"total", 2}, {"conflicts", Value::array({make_conflict_entry("{g}", "Other", "r")})}}},
      {"connectivity", {{"status", "Failed"}, {"code", 503}, {"error", "HTTP 503"}}},
      {"tls_info", {{"TLS 1.2", {{"enabled", true}, {"status", "Enabled"}}}}},
  };
  return probes;
}

class Gatherer : public LogGathererInterface {
 public:
  mutable std::atomic<int> exports{0};  // the two exports run side by side
  LogCopyResult copy_sorrel_logs(const std::string&, const CollectionParams&, const LineSink& log) const override {
    // The path names the user, which gives redaction something to find in the lines shown.
    log("  Copied: C:\\Users\\jsmith\\sorrel.log");
    return false;
  }
  std::pair<bool, bool> export_event_logs(const std::string&, const CollectionParams&, const LineSink&) const override {
    ++exports;
    return {true, true};
  }
};

// Writes one report naming the user, so redaction has something to do, and packs by renaming.
class Writer : public FakeWriter {
 public:
  void write_sorrel_support_log(const std::string& dir, const ReportData&) const override {
    std::ofstream(std::filesystem::path(dir) / "SorrelSupport.log") << "Username: jsmith\r\n";
  }
  std::string create_zip(const std::string& dir, const std::string& parent) const override {
    const auto archive = std::filesystem::path(parent) / "SorrelSupport2026-12-15-10-00-00.zip";
    // Renaming moves the run folder's contents along, so a test can open a report below the
    // archive's path as in a folder.
    std::filesystem::rename(dir, archive);  // a folder standing in for the archive
    return archive.string();
  }
};

// A window whose status texts are worded differently: the outcome must not depend on them.
class TranslatingView : public RecordingView {
 public:
  void update_status(const std::string& text, double fraction) override {
    // Only the closing text is replaced; a run judged by "Complete!" would now look unfinished.
    RecordingView::update_status(text == "Complete!" ? "Fertig!" : text, fraction);
  }
  void collection_finished(const CollectionOutcome& outcome) override { finished.push_back(outcome); }
  std::vector<CollectionOutcome> finished;
};

// Wires one run together. Probes and gatherer are shared with the controller, so a test can make a
// probe fail or read a count after construction. The members are initialized before the
// constructor body uses them, although they are declared below it.
struct OutcomeRun {
  explicit OutcomeRun(const CollectionParams& params) {
    view->options = params;
    ControllerServices services;
    services.probes = probes;
    services.gatherer = gatherer;
    services.writer = std::make_shared<Writer>();
    services.clock = [] { return std::chrono::system_clock::from_time_t(1700000000); };
    controller = std::make_shared<SorrelSupportToolController>(view->ports(), std::move(services));
  }
  // Posted callbacks hold the view: run them, so none outlives the test.
  ~OutcomeRun() { view->drain(); }
  std::shared_ptr<TranslatingView> view = std::make_shared<TranslatingView>();
  std::shared_ptr<FakeProbes> probes = outcome_probes();
  std::shared_ptr<Gatherer> gatherer = std::make_shared<Gatherer>();
  std::shared_ptr<SorrelSupportToolController> controller;
};

CollectionParams outcome_params_in(const TempDir& dir) {
  CollectionParams params;
  params.output_path = (dir.path() / "out").string();
  return params;
}

// Finds a step by name, not by position. The reference points into the outcome passed in, so that
// outcome must stay alive, and a name that is not there throws, which gtest reports as a failed
// test.
const StepOutcome& step(const CollectionOutcome& outcome, const std::string& name) {
  for (const StepOutcome& entry : outcome.steps) {
    if (entry.name == name) return entry;
  }
  throw std::logic_error("no step " + name);
}

TEST(CollectionOutcome, StatusAndArchiveComeFromTheRunNotFromTheTextsShown) {
  TempDir dir;
  OutcomeRun run(outcome_params_in(dir));
  const CollectionOutcome outcome = run.controller->collect().run_collection();
  run.view->drain();
  EXPECT_EQ(run.view->statuses.back().text, "Fertig!");
  EXPECT_TRUE(outcome.complete());
  EXPECT_EQ(collector_exit_status(outcome), 0);
  EXPECT_EQ(outcome.archive_path, (dir.path() / "out" / "SorrelSupport2026-12-15-10-00-00.zip").string());
  EXPECT_TRUE(std::filesystem::exists(outcome.archive_path));
  EXPECT_TRUE(outcome.error.empty());
  ASSERT_EQ(run.view->finished.size(), 1U);  // the window is handed the same outcome
  EXPECT_EQ(run.view->finished[0].archive_path, outcome.archive_path);

  std::vector<std::string> names;
  for (const StepOutcome& entry : outcome.steps) names.push_back(entry.name);
  // The list holds 17 steps in running order, and a step that was not selected is still listed, as
  // skipped.
  const std::vector<std::string> expected{"run_folder",   "product",      "system",   "time_sync",
                                          "security",     "bluetooth",    "registry", "credential_providers",
                                          "network",      "connectivity", "policies", "tls",
                                          "product_logs", "event_logs",   "reports",  "redaction",
                                          "archive"};
  EXPECT_EQ(names, expected);
  // A failed copy does not make the run incomplete: complete() is true and the exit status 0 all
  // the same.
  EXPECT_EQ(step(outcome, "product_logs").state, StepOutcome::State::failed);  // the copy returned false
  EXPECT_EQ(step(outcome, "event_logs").state, StepOutcome::State::ok);
  EXPECT_EQ(step(outcome, "redaction").state, StepOutcome::State::skipped);
  EXPECT_EQ(step(outcome, "redaction").error, "not selected");
  EXPECT_EQ(step(outcome, "archive").state, StepOutcome::State::ok);

  EXPECT_EQ(outcome.findings["clock_skew_seconds"], 135);
  // A failed connection is a finding, not a failed step: the probe did its work and reported 503.
  EXPECT_EQ(outcome.findings["connectivity_code"], 503);
  EXPECT_EQ(outcome.findings["credential_provider_conflicts"][0]["name"], "Other");
  EXPECT_EQ(outcome.findings["tls12_state"], "Enabled");
}

// The collection and the viewer's loading start through the controller's one worker seam: held there,
// nothing of them runs; run later on this thread, each finishes as on its own thread.
TEST(WorkerSeam, CollectionAndLogLoadingStartOnlyThroughIt) {
  TempDir dir;
  OutcomeRun run(outcome_params_in(dir));
  std::vector<std::function<void()>> held;
  run.controller->set_worker_starter([&held](std::function<void()> work) { held.push_back(std::move(work)); });
  const auto log = dir.path() / "sorrel.log";
  std::ofstream(log, std::ios::binary) << "03/14/24 09:00:00 [1](2) [Info] started\n"
                                          "03/14/24 09:00:01 [1](2) [Info] ready\n";
  run.controller->collect().start_collection();
  run.controller->log_viewer().add_and_load_log(log.string());
  ASSERT_EQ(held.size(), 2U);
  run.view->drain();
  EXPECT_TRUE(run.view->finished.empty());
  EXPECT_EQ(run.view->log_line_count, "No log loaded");
  // The loaded log's filtering is started through the seam too, while the held work runs.
  for (std::size_t i = 0; i < held.size(); ++i) {
    // Copies the function before calling it: the work can append to held, and a vector that grows
    // may move its elements away from under the running call. The index loop reads the size anew
    // on each pass for the same reason, and so reaches the third piece of work.
    const std::function<void()> work = held[i];
    work();
    // Draining inside the loop lets a posted callback hand in more work before the size is read
    // again.
    run.view->drain();
  }
  EXPECT_EQ(held.size(), 3U);
  ASSERT_EQ(run.view->finished.size(), 1U);
  EXPECT_TRUE(run.view->finished[0].complete()) << run.view->finished[0].error;
  EXPECT_EQ(run.view->log_line_count, "2 lines");
}

TEST(CollectionOutcome, AFailureNamesItsStepAndTheStepsNeverReached) {
  TempDir dir;
  OutcomeRun run(outcome_params_in(dir));
  // The network step runs just before this one and archive would come later, so one failure shows
  // three states: ok, failed and skipped.
  run.probes->failing = "connectivity";
  const CollectionOutcome outcome = run.controller->collect().run_collection();
  EXPECT_FALSE(outcome.complete());
  EXPECT_EQ(collector_exit_status(outcome), 1);
  EXPECT_TRUE(outcome.archive_path.empty());
  EXPECT_EQ(outcome.error, "connectivity broke for CONTOSO\\jsmith");
  EXPECT_EQ(step(outcome, "connectivity").state, StepOutcome::State::failed);
  EXPECT_EQ(step(outcome, "connectivity").error, outcome.error);
  EXPECT_EQ(step(outcome, "network").state, StepOutcome::State::ok);
  EXPECT_EQ(step(outcome, "archive").state, StepOutcome::State::skipped);
  EXPECT_EQ(step(outcome, "archive").error, "not reached");
  // Findings of the sections gathered before the failure; the rest are null.
  EXPECT_EQ(outcome.findings["product_version"], "4.3.1.207");
  EXPECT_TRUE(outcome.findings["connectivity_status"].is_null());
}

TEST(CollectionOutcome, RedactingLeavesEventLogsOutAndPutsTheMapBesideTheArchive) {
  TempDir dir;
  CollectionParams params = outcome_params_in(dir);
  params.redact = true;
  OutcomeRun run(params);
  const CollectionOutcome outcome = run.controller->collect().run_collection();
  run.view->drain();
  ASSERT_TRUE(outcome.complete()) << outcome.error;
  // Zero exports shows that the event logs were not produced at all, rather than deleted
  // afterwards.
  EXPECT_EQ(run.gatherer->exports.load(), 0);
  EXPECT_EQ(step(outcome, "event_logs").state, StepOutcome::State::skipped);
  EXPECT_EQ(step(outcome, "event_logs").error, "left out when redacting");
  EXPECT_EQ(step(outcome, "redaction").state, StepOutcome::State::ok);
  // The map's name is the archive's without its extension, and it lies next to the archive, so
  // sending the archive does not send the map along.
  EXPECT_EQ(outcome.redaction_map_path,
            (dir.path() / "out" / "SorrelSupport2026-12-15-10-00-00-redaction-map.txt").string());
  EXPECT_TRUE(std::filesystem::is_regular_file(outcome.redaction_map_path));
  std::ifstream report(std::filesystem::path(outcome.archive_path) / "SorrelSupport.log");
  std::string line;
  std::getline(report, line);
  // getline removes the line feed and leaves the carriage return.
  EXPECT_EQ(line, "Username: user-1\r");
  // Looks for two things in one pass: no shown line may hold the user's name, and the notice about
  // event logs must appear.
  bool said_left_out = false;
  for (const std::string& shown : run.view->lines) {
    EXPECT_EQ(shown.find("jsmith"), std::string::npos) << shown;
    said_left_out = said_left_out || shown == "Event logs left out: binary exports cannot be redacted";
  }
  EXPECT_TRUE(said_left_out);
}

}  // namespace
}  // namespace sorrel
