// The window as a support engineer sees it at its minimum size and on scaled displays: every
// text whole, no control over another, the window on the screen. The scaled runs repeat the
// same tests in a child process whose offscreen screen has device pixel ratio 1.5 or 2.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QProcess>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <memory>
#include <string>

#include "controller/sorrel_support_tool_controller.h"
#include "layout_checks.h"
#include "logs/log_view_texts.h"
#include "support/case_printing.h"
#include "support/probe_machine.h"
#include "ui/log_view/log_text_view.h"
#include "ui/tabs/log_viewer_tab.h"
#include "ui/tabs/summary_tab.h"
#include "ui/widgets/elided_label.h"
#include "window_fixture.h"

namespace sorrel {
namespace {

using testing::band_faults;
using testing::ProbeMachine;
using testing::run_posted;
using testing::ShownWindow;
using testing::text_cut;

// Compared with the label's text character for character, symbol and variation selector included,
// so a change to the note's wording in the tab must be repeated here.
const QString NOTE_TEXT = QString::fromUtf8(
    "\u2139\ufe0f Note: This tool only detects known conflicting credential providers. The absence of detected "
    "conflicts does not guarantee compatibility. Other third-party providers may still cause issues with Sorrel.");

// The ratio this process was started for; the scaled runs set it, and then it must hold.
void expect_started_ratio(const QWidget& window) {
  // A direct run leaves the variable unset and checks nothing. In a scaled run a wrong ratio fails
  // here; otherwise the layout tests could pass at ratio 1 and prove nothing about scaling.
  if (!qEnvironmentVariableIsSet("SORREL_EXPECT_DPR")) return;
  EXPECT_DOUBLE_EQ(window.devicePixelRatioF(), qgetenv("SORREL_EXPECT_DPR").toDouble());
}

// The main window at its minimum size, with a controller on the healthy test computer.
struct SmallWindow {
  // The members are built in the order written: `collector` is initialised from `machine`, and the
  // constructor body needs both `shown` and `collector`.
  ShownWindow shown;
  // The Windows build's ProbeMachine ignores this name and reads the computer it runs on, so the
  // tests below can't count on particular diagnostic results.
  ProbeMachine machine{"commands-healthy"};
  std::shared_ptr<DiagnosticsCollector> collector = std::make_shared<DiagnosticsCollector>(machine.collector());
  std::shared_ptr<SorrelSupportToolController> controller;

  SmallWindow() {
    ControllerServices services;
    // Host, tools, collector and probes all come from the one collector, so the controller and the
    // tabs see the same computer.
    services.host = collector->host();
    services.tools = collector->tools();
    services.collector = collector;
    services.probes = collector;
    controller = std::make_shared<SorrelSupportToolController>(shown.window->ports(), services);
    // The window receives a plain pointer; the shared pointer held in this struct is what keeps
    // the controller alive during a test.
    shown.window->set_controller(controller.get());
    // Qt raises a requested size to the window's minimum, so a minimum that grew past 800 x 600
    // shows up as a different size after this call.
    shown.window->resize(800, 600);
    settle();
  }
  void show_page(QWidget* page) {
    shown.window->tabview->setCurrentWidget(page);
    settle();
  }
  // Handling an event can post a callback, and a callback can change a text that needs a new
  // layout, which is again an event. Three alternating rounds let such chains finish; measuring
  // geometry before this may read old positions.
  void settle() {
    for (int pass = 0; pass < 3; ++pass) {
      QApplication::processEvents();
      run_posted();
    }
  }
};

// `text_cut` gives an empty string for a whole text and otherwise a description of the cut, which
// goes into the failure message. The check doesn't stop the test, so one run reports every cut
// control.
void expect_whole(const QWidget* widget, const char* what) {
  const QString cut = text_cut(widget);
  EXPECT_TRUE(cut.isEmpty()) << what << ": " << cut.toStdString();
}

TEST(WindowAtMinimumSize, LogViewerBandsHoldEveryControlWhole) {
  SmallWindow window;
  expect_started_ratio(*window.shown.window);
  // Stops the test when the size is different, since the band checks only mean something at the
  // minimum size.
  ASSERT_EQ(window.shown.window->size(), QSize(800, 600));
  LogViewerTab& tab = *window.shown.window->log_viewer_tab;
  window.show_page(window.shown.window->log_viewer_page);

  // Large counts in every level, and a long feedback text: the summary must stay whole.
  const std::array<std::uint64_t, LOG_LEVEL_COUNT> counts{7'123'456, 1'234'567, 234'567, 7'654'321, 12'345, 98'765};
  tab.update_level_summary(counts);
  tab.show_log_feedback("Exported 812,345 lines to /home/support/cases/4711/sorrel_filtered_20261216_011500.log");
  window.settle();
  EXPECT_EQ(tab.lv_level_summary->text().toStdString(), level_summary_text(counts));
  // The line above compares with the shared formatter; this one pins the digits independently.
  // "Other" takes the last count, 98'765, and must read "98,765".
  EXPECT_NE(tab.lv_level_summary->text().indexOf("Other: 98,765"), -1);

  // Each band is reached through a control in it. `lv_from_entry` sits one container deeper, hence
  // its grandparent. Keep the order from top to bottom: the stacking check compares neighbours,
  // and `bands[3]` is used below as the line count's row.
  const QList<QWidget*> bands = {tab.log_file_dropdown->parentWidget(), tab.lv_show_info->parentWidget(),
                                 tab.lv_from_entry->parentWidget()->parentWidget(), tab.lv_line_count->parentWidget(),
                                 tab.follow_btn->parentWidget()};
  for (QWidget* band : bands) {
    for (const QString& fault : band_faults(band)) ADD_FAILURE() << fault.toStdString();
    for (QWidget* control : testing::band_controls(band)) {
      if (control == tab.lv_feedback) continue;  // may end in "…" with the whole text as tooltip
      expect_whole(control, testing::describe(control).toStdString().c_str());
    }
  }
  // The bands stack without overlapping, above the text area.
  for (qsizetype i = 1; i < bands.size(); ++i) {
    // QRect's bottom is the last row inside the rectangle: a band at y 0 with height 40 has bottom
    // 39, and the next may start at 40. Geometry is relative to the parent, so this comparison
    // needs bands that are siblings.
    EXPECT_LE(bands[i - 1]->geometry().bottom(), bands[i]->geometry().top()) << "band " << i;
  }
  EXPECT_LT(bands.back()->geometry().bottom(), tab.lv_textbox->geometry().top());
  EXPECT_GE(tab.lv_textbox->height(), 100);
  EXPECT_GE(tab.log_file_dropdown->width(), 200);
  auto* feedback = static_cast<ElidedLabel*>(tab.lv_feedback);
  // Whether the text is cut depends on the font and the space left, so both outcomes pass; only a
  // cut text must offer the whole one as its tooltip.
  if (feedback->is_elided()) {
    EXPECT_EQ(feedback->toolTip(), feedback->text());
  }

  // While a log loads, the count says so.
  tab.show_log_progress("sorrel.log", 0.4);
  window.settle();
  EXPECT_EQ(tab.lv_line_count->text(), QString::fromUtf8("Loading sorrel.log…"));
  expect_whole(tab.lv_line_count, "loading text");
  // The new text changes what the row has to hold, so its band is checked again.
  for (const QString& fault : band_faults(bands[3])) ADD_FAILURE() << fault.toStdString();
}

TEST(WindowAtMinimumSize, SummaryWrapsNotesAndStatusesAndElidesLongCells) {
  SmallWindow window;
  expect_started_ratio(*window.shown.window);
  // Must come before `summary_tab` is dereferenced below.
  window.shown.window->ensure_summary_tab();
  window.settle();
  SummaryTab& tab = *window.shown.window->summary_tab;
  // Without a horizontal scroll bar, content wider than the viewport could not be scrolled to by
  // the user, which is why the widths are checked after each rendering.
  EXPECT_EQ(tab.content_frame->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  // Settles first, so a caller can render, call this and then measure labels straight away.
  const auto fits_view = [&](const char* what) {
    window.settle();
    EXPECT_LE(tab.content_frame->widget()->width(), tab.content_frame->viewport()->width()) << what;
  };

  const QString long_name = "Contoso Enterprise Smart Card And Biometric Credential Provider For Remote Sessions";
  const Value provider = {{"guid", "{60B78E88-EAD8-445C-9CFD-0B87F74EA6CD}"}, {"name", long_name.toStdString()}};
  const Value shortie = {{"guid", "{BBBB}"}, {"name", "PasswordProvider"}};
  tab.render_cred_providers({{"cred_providers",
                              {{"total", 2},
                               {"filters", 0},
                               {"conflicts", Value::array()},
                               {"all_providers", Value::array({provider, shortie})},
                               {"all_filters", Value::array()}}}});
  fits_view("credential providers");
  const auto notes = tab.content_frame->widget()->findChildren<QLabel*>("noteText");
  // Guards the `front()` calls below, and fails if the note is missing or shown twice.
  ASSERT_EQ(notes.size(), 1);
  EXPECT_EQ(notes.front()->text(), NOTE_TEXT);
  expect_whole(notes.front(), "credential providers note");
  EXPECT_LE(notes.front()->width(), 550);

  // Proves that the loop met the long name; with no such cell its checks would be passed over
  // silently.
  bool long_cell_seen = false;
  for (QLabel* label : tab.content_frame->widget()->findChildren<QLabel*>("tableCell")) {
    auto* cell = qobject_cast<ElidedLabel*>(label);
    ASSERT_NE(cell, nullptr);
    if (cell->text() == long_name) {
      long_cell_seen = true;
      EXPECT_TRUE(cell->is_elided()) << "the long name is wider than its column";
      EXPECT_EQ(cell->toolTip(), long_name);
    } else if (cell->is_elided()) {
      // Short cells may be cut too, depending on the column widths. A cut cell needs the tooltip,
      // while a whole one must have none.
      EXPECT_EQ(cell->toolTip(), cell->text()) << "a cut cell shows its whole text as tooltip";
    } else {
      expect_whole(cell, cell->text().toStdString().c_str());
      EXPECT_TRUE(cell->toolTip().isEmpty()) << cell->text().toStdString();
    }
  }
  EXPECT_TRUE(long_cell_seen);

  // A failed repair's long verdict wraps inside its card.
  tab.render_overview(Value::object(), *window.collector);
  const std::string verdict =
      "\u2717 Unexpected error: the connectivity probe could not reach https://api.sorrel.example/ping because the "
      "proxy at http://proxy.corp.example:8080 refused the connection after 30 seconds";
  tab.set_conn_action_status(verdict);
  tab.set_bt_action_status(verdict);
  fits_view("overview after a failed repair");
  for (QLabel* status : {tab.conn_action_status.data(), tab.bt_action_status.data()}) {
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text().toStdString(), verdict);
    expect_whole(status, "repair status");
    // Maps the label's right edge into the viewport, because width alone ignores where the label
    // starts: one 400 wide starting at x 300 ends at 700, and that is what must fit.
    EXPECT_LE(status->mapTo(tab.content_frame->viewport(), QPoint(status->width(), 0)).x(),
              tab.content_frame->viewport()->width());
  }
  for (QLabel* badge : tab.content_frame->widget()->findChildren<QLabel*>("statusBadge")) {
    EXPECT_LE(badge->mapTo(tab.content_frame->viewport(), QPoint(badge->width(), 0)).x(),
              tab.content_frame->viewport()->width())
        << badge->text().toStdString();
  }
}

TEST(WindowAtMinimumSize, CollectTabControlsWholeAndCollectButtonAtItsDefaultWidth) {
  SmallWindow window;
  expect_started_ratio(*window.shown.window);
  CollectTab& tab = window.shown.tab;
  // Equality catches a button stretched by its layout as well as one squeezed below its natural
  // width.
  EXPECT_EQ(tab.collect_btn->width(), tab.collect_btn->sizeHint().width());
  for (QWidget* control :
       std::initializer_list<QWidget*>{tab.collect_btn, tab.browse_btn, tab.rename_btn, tab.collect_sorrel_logs,
                                       tab.export_app_logs, tab.export_sec_logs, tab.export_tls, tab.status_label}) {
    expect_whole(control, testing::describe(control).toStdString().c_str());
  }
}

TEST(WindowPlacement, CentredWithinTheAvailableAreaAndNeverLarger) {
  // Uses the plain shown window, without the resize to 800 x 600, because the size and place it
  // opens with are what is tested.
  ShownWindow shown;
  expect_started_ratio(*shown.window);
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  const QRect frame = shown.window->frameGeometry();
  EXPECT_TRUE(area.contains(frame)) << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                    << frame.height() << " on " << area.width() << "x" << area.height();
  // An odd remainder can't be halved: a frame 1001 wide in an area of 1280 leaves 279, split as
  // 139 and 140. One pixel of difference is therefore allowed.
  EXPECT_LE(std::abs((frame.left() - area.left()) - (area.right() - frame.right())), 1);
  EXPECT_LE(std::abs((frame.top() - area.top()) - (area.bottom() - frame.bottom())), 1);
  // `size()` leaves out the title bar and borders, so their share is taken from the available area
  // before the expected size is worked out.
  const QSize frame_extra = frame.size() - shown.window->size();
  EXPECT_EQ(shown.window->size(), QSize(1000, 700).boundedTo(area.size() - frame_extra));
}

// The tests above once more in a process whose screen has the given device pixel ratio.
struct ScaledRun {
  double ratio;
  bool physical_screen;  // the screen is 1920 x 1080 device pixels, not logical ones
  const char* filter;
  const char* screen = "";  // another size of device pixels, "1366x768"
};
SORREL_PRINT_CASE_AS(ScaledRun, std::string(c.filter) + " at " + std::to_string(c.ratio) + " " + c.screen)

class ScaledDisplay : public ::testing::TestWithParam<ScaledRun> {};

// The ratio has to be in place when the application object is created, so each case starts this
// same executable anew. The filters name only the other suites; one that matched ScaledDisplay
// would make the child start children of its own.
TEST_P(ScaledDisplay, SameTestsPassInAChildProcess) {
  const ScaledRun run = GetParam();
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  environment.insert("SORREL_TEST_DPR", QString::number(run.ratio));
  environment.insert("SORREL_EXPECT_DPR", QString::number(run.ratio));
  if (run.physical_screen) environment.insert("SORREL_TEST_PHYSICAL_SCREEN", "1");
  if (*run.screen != '\0') environment.insert("SORREL_TEST_SCREEN", run.screen);
  child.setProcessEnvironment(environment);
  // Joins standard error to standard output, so a failure message below carries everything the
  // child printed.
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(), {QString("--gtest_filter=") + run.filter});
  // Also false when the child could not be started. The exit code is meaningful only once it has
  // finished, so the test stops here otherwise.
  ASSERT_TRUE(child.waitForFinished(120000));
  const QString output = QString::fromLocal8Bit(child.readAll());
  EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
  // Exit code 0 isn't enough, as googletest also returns it when tests are skipped or the filter
  // matches none. The output must show that tests really ran and passed.
  EXPECT_FALSE(output.contains("SKIPPED")) << output.toStdString();
  EXPECT_TRUE(output.contains("[  PASSED  ]")) << output.toStdString();
  EXPECT_FALSE(output.contains("0 tests")) << output.toStdString();
}

// Placement runs count the screen in device pixels so that scaling takes room away: 1920 x 1080 at
// ratio 2 leaves 960 x 540 logical pixels, less than the 1000 x 700 the window would like.
INSTANTIATE_TEST_SUITE_P(Ratios, ScaledDisplay,
                         ::testing::Values(ScaledRun{1.5, false, "WindowAtMinimumSize.*"},
                                           ScaledRun{2.0, false, "WindowAtMinimumSize.*"},
                                           ScaledRun{1.5, true, "WindowPlacement.*"},
                                           ScaledRun{2.0, true, "WindowPlacement.*"},
                                           ScaledRun{1.5, true, "WindowPlacement.*", "1366x768"}),
                         [](const ::testing::TestParamInfo<ScaledRun>& info) {
                           // Names must be unique within the suite. The third and fifth cases
                           // differ only by the suffix: "PlacementAt150Percent" and
                           // "PlacementAt150PercentOn1366x768". That suffix is fixed text, so a
                           // case with another screen size needs its own.
                           return std::string(info.param.physical_screen ? "Placement" : "Layout") + "At" +
                                  std::to_string(static_cast<int>(info.param.ratio * 100)) + "Percent" +
                                  (*info.param.screen != '\0' ? "On1366x768" : "");
                         });

}  // namespace
}  // namespace sorrel
