/*
 * Drives a whole diagnostic collection through a real window and controller, while the probes, the
 * log gatherer and the archive writer are fakes with fixed results. WindowRun wires them together:
 * a click starts the run, the first probe blocks on a shared gate, and the test inspects the
 * window before it fulfils the promise behind that gate. Progress is recorded from the bar's
 * change signal, and the results are read back once the button is enabled again. The gate must be
 * set before a run starts and can be opened once per WindowRun.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <filesystem>
#include <future>
#include <stdexcept>

#include "controller/sorrel_support_tool_controller.h"
#include "support/collection_fakes.h"
#include "support/temp_dir.h"
#include "window_fixture.h"

namespace sorrel {
namespace {

using testing::run_posted;
using testing::ShownWindow;
using testing::TempDir;

// Probes with fixed answers. The first waits until the test opens `gate`, so the test can look at
// the window while the run is under way.
class GatedProbes : public testing::FakeProbes {
 public:
  GatedProbes() {
    answers = {{"sorrel_info", {{"version", "3.1.0"}}},
               {"system_info", {{"os", "Windows 11 Pro"}}},
               {"time_sync", {{"sync_status", "Synchronized"}}},
               {"security_info", {{"bitlocker", "On"}}},
               {"bluetooth_info", {{"status", "OK"}, {"version", "5.0"}}},
               {"registry_info", {{"Host", "h"}, {"Debug", 1}}},
               {"cred_providers", {{"total", 7}}},
               {"connectivity", {{"status", "Connected"}}}};
  }
  // Must be filled before a run starts, since waiting on a default-made shared_future is
  // undefined.
  std::shared_future<void> gate;

 protected:
  Value answer(const std::string& section, Probe probe) const override {
    // The click that starts the run returns while this wait still blocks, so the probe has to run
    // off the user interface thread; on that thread the test would hang here.
    if (section == "sorrel_info") gate.wait();
    return FakeProbes::answer(section, probe);
  }
};

// Reports success without copying or exporting, and sends one line to the sink so that the test
// can see gatherer output arrive in the results box.
class QuietGatherer : public LogGathererInterface {
 public:
  LogCopyResult copy_sorrel_logs(const std::string&, const CollectionParams&, const LineSink& log) const override {
    log("  Copied: sorrel.log");
    return true;
  }
  std::pair<bool, bool> export_event_logs(const std::string&, const CollectionParams&, const LineSink&) const override {
    return {true, true};
  }
};

// Writes nothing; the archive is a real file's name, or a failure when told.
class MarkerWriter : public testing::FakeWriter {
 public:
  // Read when the archive is made, so a test can set it after the controller is built, or between
  // two runs.
  bool fail_archive = false;
  std::string create_zip(const std::string&, const std::string& parent) const override {
    // The failure test looks for this text after "ERROR: " in the results and after "Error: " in
    // the status label.
    if (fail_archive) throw std::runtime_error("No space left on device");
    return (std::filesystem::path(parent) / "SorrelSupport20231114.zip").string();
  }
};

// One move of the progress bar, with the label text that stood beside it at that moment.
struct StatusSeen {
  std::string text;
  double fraction;
};

// Members are destroyed in reverse order, so the controller reference held here is released before
// the window whose ports it was built on. The signal handler stores this, so the object must stay
// where it was constructed.
struct WindowRun {
  ShownWindow shown;
  std::promise<void> open_gate;
  std::shared_ptr<GatedProbes> probes = std::make_shared<GatedProbes>();
  std::shared_ptr<MarkerWriter> writer = std::make_shared<MarkerWriter>();
  std::shared_ptr<SorrelSupportToolController> controller;
  std::vector<StatusSeen> statuses;

  explicit WindowRun(const std::string& output) {
    probes->gate = open_gate.get_future().share();
    ControllerServices services;
    services.probes = probes;
    services.gatherer = std::make_shared<QuietGatherer>();
    services.writer = writer;
    controller = std::make_shared<SorrelSupportToolController>(shown.window->ports(), services);
    // The window gets a bare pointer, so the shared_ptr member has to keep the controller alive.
    shown.window->set_controller(controller.get());
    shown.tab.output_path->setText(QString::fromStdString(output));
    // Every status of a run moves the bar, and the label is set before the bar.
    QObject::connect(shown.tab.progress, &QProgressBar::valueChanged, shown.tab.progress, [this] {
      // valueChanged is emitted when the value differs from the last one, so two statuses with the
      // same bar value would leave a single record.
      statuses.push_back({shown.tab.status_label->text().toStdString(), progress_fraction(*shown.tab.progress)});
    });
  }

  // Presses the button, checks the window mid-run, lets the run go and waits for its end.
  void press_and_finish() {
    QTest::mouseClick(shown.tab.collect_btn, Qt::LeftButton);
    EXPECT_FALSE(shown.tab.collect_btn->isEnabled());
    EXPECT_TRUE(shown.tab.results_frame->isVisible());
    EXPECT_FALSE(shown.tab.view_summary_btn->isVisible());
    EXPECT_EQ(shown.tab.results_text->toPlainText(), "");
    // Even after the posted calls have run the button must stay disabled, because the run is still
    // held at the gate.
    run_posted();
    EXPECT_FALSE(shown.tab.collect_btn->isEnabled());
    // A promise can be fulfilled once. A second set_value throws std::future_error, so this method
    // serves a single run per object.
    open_gate.set_value();
    // qWaitFor keeps processing events, which lets the run report back to the window. A failed
    // ASSERT leaves this method but not the test that called it.
    ASSERT_TRUE(QTest::qWaitFor([this] { return shown.tab.collect_btn->isEnabled(); }, 30000));
    run_posted();
  }

  // The result lines without their time prefix.
  std::vector<std::string> lines() const {
    std::vector<std::string> rows;
    for (const QString& row : shown.tab.results_text->toPlainText().split('\n')) {
      // The prefix is eleven characters long and is recognised by a colon in third place. A row of
      // exactly eleven characters becomes an empty string, as the blank line before the saved path
      // does. The size is tested first so that row[2] is not read from a shorter row.
      rows.push_back(row.size() >= 11 && row[2] == ':' ? row.mid(11).toStdString() : row.toStdString());
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
  }
};

TEST(CollectRun, FromTheButtonToComplete) {
  TempDir dir;
  WindowRun run((dir.path() / "out").string());
  run.shown.tab.export_tls->setChecked(false);
  // Text already in the box must be gone right after the click, which press_and_finish checks
  // before it lets the run go on.
  run.shown.tab.results_text->appendPlainText("left from a log-level change");
  run.press_and_finish();

  const std::string archive = (dir.path() / "out" / "SorrelSupport20231114.zip").string();
  // Several lines are built from the answers in GatedProbes: "2 values" counts Host and Debug, "7
  // found" is the total, and "v5.0" is the Bluetooth version.
  const std::vector<std::string> expected_lines = {
      "Starting diagnostic collection...",
      "Sorrel Version: 3.1.0",
      "OS: Windows 11 Pro",
      "Time sync: Synchronized",
      "BitLocker: On",
      "Bluetooth: OK (v5.0)",
      "Registry keys collected: 2 values",
      "Credential providers: 7 found",
      "Network settings collected",
      "Sorrel connectivity: Connected",
      "Policy settings analyzed",
      "  Copied: sorrel.log",
      "Event logs exported",
      "",
      "\u2713 Diagnostics saved to: " + archive,
      "Please send this file to Sorrel Support.",
  };
  EXPECT_EQ(run.lines(), expected_lines);

  const std::vector<std::string> texts = {"Checking Sorrel installation...",
                                          "Collecting system information...",
                                          "Checking time synchronization...",
                                          "Collecting security information...",
                                          "Checking Bluetooth adapter...",
                                          "Reading registry settings...",
                                          "Analyzing credential providers...",
                                          "Collecting network settings...",
                                          "Testing Sorrel connectivity...",
                                          "Analyzing policy settings...",
                                          "Copying Sorrel logs...",
                                          "Exporting event logs...",
                                          "Generating reports...",
                                          "Creating ZIP archive...",
                                          "Complete!"};
  ASSERT_EQ(run.statuses.size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(run.statuses[i].text, texts[i]);
    // The first thirteen steps move in fifteenths, from 1/15 (0.067) to 13/15 (0.867). The archive
    // step is set to 0.95 instead of 14/15 (0.933), and the end to 1. The tolerance covers
    // rounding, as a QProgressBar holds whole numbers.
    const double fraction = i < 13 ? (i + 1) / 15.0 : (i == 13 ? 0.95 : 1.0);
    EXPECT_NEAR(run.statuses[i].fraction, fraction, 0.001) << texts[i];
  }
  EXPECT_EQ(run.shown.tab.status_label->text(), "Complete!");
  EXPECT_TRUE(run.shown.tab.view_summary_btn->isVisible());
  EXPECT_TRUE(run.shown.tab.collect_btn->isEnabled());
}

TEST(CollectRun, AFailingRunShowsTheErrorAndNoSummaryButton) {
  TempDir dir;
  WindowRun run((dir.path() / "out").string());
  run.writer->fail_archive = true;
  run.press_and_finish();
  const std::vector<std::string> lines = run.lines();
  // back() on an empty vector is undefined, so the test has to stop here if nothing was written.
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "ERROR: No space left on device");
  EXPECT_EQ(run.shown.tab.status_label->text(), "Error: No space left on device");
  EXPECT_DOUBLE_EQ(progress_fraction(*run.shown.tab.progress), 0.0);
  EXPECT_FALSE(run.shown.tab.view_summary_btn->isVisible());
  EXPECT_TRUE(run.shown.tab.collect_btn->isEnabled());
  EXPECT_TRUE(run.shown.tab.results_frame->isVisible());
}

// The second click is made by hand because press_and_finish would fulfil the same promise twice.
TEST(CollectRun, ASecondRunHidesTheSummaryButtonAndEmptiesTheResults) {
  TempDir dir;
  WindowRun run((dir.path() / "out").string());
  run.press_and_finish();
  ASSERT_TRUE(run.shown.tab.view_summary_btn->isVisible());
  run.writer->fail_archive = true;
  // The gate stays open: the second run goes straight through.
  QTest::mouseClick(run.shown.tab.collect_btn, Qt::LeftButton);
  // Checked before events are processed again, so the button has to be hidden by the click itself
  // and not by a later status.
  EXPECT_FALSE(run.shown.tab.view_summary_btn->isVisible());
  ASSERT_TRUE(QTest::qWaitFor([&run] { return run.shown.tab.collect_btn->isEnabled(); }, 30000));
  run_posted();
  EXPECT_EQ(run.lines().front(), "Starting diagnostic collection...");
  EXPECT_FALSE(run.shown.tab.view_summary_btn->isVisible());
}

}  // namespace
}  // namespace sorrel
