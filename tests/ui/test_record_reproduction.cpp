/*
 * Plays a recording from the first click to the end, with a real window, controller and
 * ReproductionRecorder on a copied demo machine. A click starts the recorder, which works on
 * threads of its own, raises the log level to trace and posts its news to the window. A second
 * click stops it, puts the level back and collects. Tests therefore wait for a phase first and
 * call run_posted next, because a phase can be reached before the widgets show it.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <filesystem>

#include "app/collect_fixture.h"
#include "controller/log_level.h"
#include "controller/reproduction_recorder.h"
#include "controller/sorrel_support_tool_controller.h"
#include "layout_checks.h"
#include "support/quiet_probes.h"
#include "window_fixture.h"

namespace sorrel {
namespace {

namespace fs = std::filesystem;
using Phase = ReproductionRecorder::Phase;

// The window on a copy of the demo computer, with its recorder working on real threads.
struct RecordingWindow {
  // The order of the members matters. The machine is copied into dir, the host is built on that
  // copy, and the controller comes last because it needs both the window's ports and the host.
  // Destruction runs the other way round.
  testing::TempDir dir;
  fs::path machine = testing::copy_demo_machine(dir);
  testing::ShownWindow shown;
  platform::Host host = platform::make_simulated_host(machine.string());
  std::shared_ptr<SorrelSupportToolController> controller;

  RecordingWindow() {
    controller = std::make_shared<SorrelSupportToolController>(shown.window->ports(), testing::quiet_services(host));
    // The window gets a plain pointer here, so the shared pointer in this struct has to keep the
    // controller alive. The recorder takes a share of its own.
    shown.window->set_controller(controller.get());
    shown.window->set_recorder(std::make_shared<ReproductionRecorder>(controller));
    shown.tab.output_path->setText(QString::fromStdString((dir.path() / "out").string()));
    shown.tab.export_app_logs->setChecked(false);
    shown.tab.export_sec_logs->setChecked(false);
    // The tab opens with "Checking..." as its level, and this refresh replaces it with the level
    // of the machine.
    controller->collect().refresh_loglevel_status();
  }
  Phase phase() const { return shown.window->recorder->phase(); }
  // Reads the registry and not the label, so a test can compare what the machine holds with what
  // the window claims. Empty when no level can be read.
  std::optional<std::string> level() const {
    const auto level = current_loglevel(*host.registry);
    return level ? std::optional(level_word(*level)) : std::nullopt;
  }
  bool wait_for_phase(Phase wanted) {
    // qWaitFor keeps the event loop running between its looks at the phase, so calls posted by the
    // recorder's threads still get through. After 60 seconds it gives up and returns false.
    return QTest::qWaitFor([this, wanted] { return phase() == wanted; }, 60000);
  }
};

TEST(RecordReproduction, OptionsBesideTheCollectionAreOffOrAtTheirDefaults) {
  testing::ShownWindow shown;
  EXPECT_EQ(shown.tab.record_btn->text(), "Record Reproduction");
  EXPECT_EQ(shown.tab.include_network_trace->text(), "Include network trace");
  EXPECT_FALSE(shown.tab.include_network_trace->isChecked());
  EXPECT_EQ(shown.tab.recording_limit->value(), 15);
  const CollectView::RecordingChoices choices = shown.tab.recording_choices();
  EXPECT_FALSE(choices.network_trace);
  EXPECT_EQ(choices.time_limit, std::chrono::minutes(15));
}

TEST(RecordReproduction, ButtonRecordsThenStopsAndCollects) {
  RecordingWindow window;
  CollectTab& tab = window.shown.tab;
  // The trace is off by default and has to be ticked before the click for the results to mention
  // that it stopped.
  tab.include_network_trace->setChecked(true);
  QTest::mouseClick(tab.record_btn, Qt::LeftButton);
  ASSERT_TRUE(window.wait_for_phase(Phase::recording));
  testing::run_posted();
  EXPECT_EQ(tab.record_btn->text(), "Stop and Collect");
  EXPECT_TRUE(tab.record_btn->isEnabled());
  EXPECT_FALSE(tab.collect_btn->isEnabled());
  EXPECT_FALSE(tab.options_panel->isEnabled());
  EXPECT_FALSE(tab.loglevel_info->isEnabled());
  // The text is compared up to the bracket, because what follows belongs to the running recording
  // and is not fixed.
  EXPECT_TRUE(tab.status_label->text().startsWith("Recording\u2026 reproduce the problem, then press Stop ("))
      << tab.status_label->text().toStdString();
  EXPECT_EQ(tab.loglevel_status->text(), "Trace");
  EXPECT_EQ(window.level(), "trace");
  EXPECT_TRUE(tab.results_frame->isVisible());

  // The same button now stops the recording. Idle is reached after the collection that follows,
  // which is why the saved archive can be checked right away.
  QTest::mouseClick(tab.record_btn, Qt::LeftButton);
  ASSERT_TRUE(window.wait_for_phase(Phase::idle));
  testing::run_posted();
  EXPECT_EQ(tab.record_btn->text(), "Record Reproduction");
  EXPECT_TRUE(tab.record_btn->isEnabled());
  EXPECT_TRUE(tab.collect_btn->isEnabled());
  EXPECT_TRUE(tab.options_panel->isEnabled());
  EXPECT_EQ(tab.status_label->text(), "Complete!");
  EXPECT_TRUE(tab.view_summary_btn->isVisible());
  EXPECT_EQ(tab.loglevel_status->text(), "Debug");
  // The level is back at debug, where the demo machine started, in the registry as well as on the
  // label above.
  EXPECT_EQ(window.level(), "debug");
  const QString results = tab.results_text->toPlainText();
  EXPECT_TRUE(results.contains("Log level set to: trace")) << results.toStdString();
  EXPECT_TRUE(results.contains("  Network trace stopped")) << results.toStdString();
  EXPECT_TRUE(results.contains("Diagnostics saved to: ")) << results.toStdString();
}

// The lightest of a widget's darkest pixels: how dark its ink is, 0 black to 1 white.
double ink(QWidget* widget) {
  const QImage image = widget->grab().toImage();
  // Starts at white, so an image without pixels counts as having no ink. One black pixel is enough
  // to bring the result to 0.
  double darkest = 1.0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x)
      darkest = std::min(darkest, static_cast<double>(QColor(image.pixel(x, y)).lightnessF()));
  }
  return darkest;
}

TEST(RecordReproduction, EveryControlThatWaitsLooksDisabledLabelsAndRenameIncluded) {
  RecordingWindow window;
  CollectTab& tab = window.shown.tab;
  std::vector<QWidget*> waiting = {
      tab.output_path,     tab.browse_btn,      tab.time_value,     tab.time_unit_var,        tab.collect_sorrel_logs,
      tab.export_app_logs, tab.export_sec_logs, tab.export_tls,     tab.redact_personal_data, tab.include_network_trace,
      tab.recording_limit, tab.loglevel_info,   tab.loglevel_debug, tab.loglevel_trace,       tab.rename_btn,
      tab.collect_btn};
  // The labels of the options panel have no members in this list, so they are gathered from the
  // panel itself.
  for (QLabel* label : tab.options_panel->findChildren<QLabel*>()) waiting.push_back(label);
  QTest::mouseClick(tab.record_btn, Qt::LeftButton);
  ASSERT_TRUE(window.wait_for_phase(Phase::recording));
  testing::run_posted();
  // Holds the ink of each control while it is locked, at the same index as in waiting. The list
  // must keep its order until the second loop compares the two.
  std::vector<double> locked;
  for (QWidget* control : waiting) {
    EXPECT_FALSE(control->isEnabled()) << testing::describe(control).toStdString();
    locked.push_back(ink(control));
  }
  // The one control that must stay usable, since it is the way to end the recording.
  EXPECT_TRUE(tab.record_btn->isEnabled()) << "Stop and Collect";
  QTest::mouseClick(tab.record_btn, Qt::LeftButton);
  ASSERT_TRUE(window.wait_for_phase(Phase::idle));
  testing::run_posted();
  for (std::size_t i = 0; i < waiting.size(); ++i) {
    EXPECT_TRUE(waiting[i]->isEnabled()) << testing::describe(waiting[i]).toStdString();
    // A waiting control's text is clearly lighter than the same control's when it takes input.
    EXPECT_GE(locked[i], ink(waiting[i]) + 0.15) << testing::describe(waiting[i]).toStdString();
  }
}

TEST(RecordReproduction, RecordButtonWaitsWhileACollectionRuns) {
  RecordingWindow window;
  window.shown.tab.collect_btn->setEnabled(false);  // as while a run's worker works
  // The call that locks the collect button also has to lock the record button, so that no
  // recording can start during a collection. Enabling releases it again.
  window.shown.window->collect_tab->set_collect_button_enabled(false);
  EXPECT_FALSE(window.shown.tab.record_btn->isEnabled());
  window.shown.window->collect_tab->set_collect_button_enabled(true);
  EXPECT_TRUE(window.shown.tab.record_btn->isEnabled());
}

TEST(RecordReproduction, ClosingAsksFirstThenPutsTheLevelBackBeforeTheWindowGoes) {
  RecordingWindow window;
  window.shown.tab.include_network_trace->setChecked(true);
  QTest::mouseClick(window.shown.tab.record_btn, Qt::LeftButton);
  ASSERT_TRUE(window.wait_for_phase(Phase::recording));

  int asked = 0;
  // Takes the place of the question to the user: the first time 1 > 1 is false and refuses the
  // close, the second time 2 > 1 agrees to it.
  window.shown.window->confirm_close_during_recording = [&asked] { return ++asked > 1; };
  window.shown.window->close();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(window.shown.window->isVisible());
  // A refused close leaves everything as it was, the running recording included.
  EXPECT_EQ(window.phase(), Phase::recording);

  window.shown.window->close();
  EXPECT_EQ(asked, 2);
  EXPECT_FALSE(window.shown.window->isVisible());
  // The recorder finishes on its own threads, so the end is waited for and the level is read after
  // that.
  ASSERT_TRUE(window.wait_for_phase(Phase::idle));
  testing::run_posted();
  EXPECT_EQ(window.level(), "debug");
  EXPECT_FALSE(fs::exists(window.machine / "ProgramData" / "Sorrel Security" / "SorrelSupportRecording.json"));
  // A collection would have left its archive in this folder, the output path set by
  // RecordingWindow.
  EXPECT_TRUE(testing::entries_of(window.dir.path() / "out", ".zip").empty()) << "closing collects nothing";
}

}  // namespace
}  // namespace sorrel
