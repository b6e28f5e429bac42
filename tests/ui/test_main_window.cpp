/*
 * Drives the main window and its Collect tab as a user or a worker would, then reads the widgets
 * back. The tests reach a fresh ShownWindow directly, through its tab or through its ports, and
 * attach no controller, so the view is exercised by itself. Status texts, result lines and posted
 * callbacks travel through the event queue, so run_posted has to come between such a call and the
 * check of its effect. The window keeps state, such as the last height that counted and the
 * Summary page once added, so sharing one would let a case disturb the next.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <atomic>
#include <thread>

#include "controller/sorrel_support_tool_controller.h"
#include "ui/widgets/tooltip.h"
#include "window_fixture.h"

namespace sorrel {
namespace {

using testing::changed_pixels;
using testing::run_posted;
using testing::ShownWindow;

TEST(MainWindow, OpensWithTitleSizeAndTwoPages) {
  ShownWindow shown;
  SorrelSupportToolView& window = *shown.window;
  EXPECT_EQ(window.windowTitle(), "Sorrel for Windows Logon - Support Tool");
  EXPECT_EQ(window.size(), QSize(1000, 700));
  EXPECT_EQ(window.minimumSize(), QSize(800, 600));
  ASSERT_EQ(window.tabview->count(), 2);
  EXPECT_EQ(window.tabview->tabText(0), "Collect Diagnostics");
  EXPECT_EQ(window.tabview->tabText(1), "Log Viewer");
  EXPECT_EQ(window.tabview->currentIndex(), 0);
  // The Summary page is made on demand by ensure_summary_tab. Until then the flag is false, the
  // page pointer is null and the tab bar holds two pages.
  EXPECT_FALSE(window._summary_tab_created);
  EXPECT_EQ(window.summary_page, nullptr);
  bool heading_found = false;
  // The heading is found by its text. heading_found makes the test fail when no label matches,
  // since the checks inside the loop would then not run at all.
  for (const QLabel* label : window.findChildren<QLabel*>()) {
    if (label->text() != "Sorrel WinLogon Support Diagnostic Tool") continue;
    heading_found = true;
    EXPECT_TRUE(label->font().bold());
    EXPECT_EQ(label->font().pixelSize(), 24);
  }
  EXPECT_TRUE(heading_found);
}

TEST(MainWindow, CollectTabStartsAsSpecified) {
  ShownWindow shown;
  CollectTab& tab = shown.tab;
  EXPECT_EQ(tab.output_path->text(), "/data/Sorrel Security");
  EXPECT_EQ(tab.time_value->text(), "1");
  EXPECT_EQ(tab.time_value->width(), 80);
  ASSERT_EQ(tab.time_unit_var->count(), 2);
  EXPECT_EQ(tab.time_unit_var->itemText(0), "Hour(s)");
  EXPECT_EQ(tab.time_unit_var->itemText(1), "Day(s)");
  EXPECT_EQ(tab.time_unit_var->currentText(), "Hour(s)");
  EXPECT_EQ(tab.time_unit_var->width(), 90);
  EXPECT_EQ(tab.browse_btn->text(), "Browse");
  EXPECT_EQ(tab.browse_btn->width(), 80);
  const std::pair<QCheckBox*, const char*> boxes[] = {{tab.collect_sorrel_logs, "Collect Sorrel Logs"},
                                                      {tab.export_app_logs, "Application Event Logs"},
                                                      {tab.export_sec_logs, "Security Event Logs"},
                                                      {tab.export_tls, "TLS Settings"}};
  for (const auto& [box, text] : boxes) {
    EXPECT_EQ(box->text(), text);
    EXPECT_TRUE(box->isChecked()) << text;
  }
  EXPECT_EQ(tab.loglevel_status->text(), "Checking...");
  EXPECT_EQ(tab.loglevel_choice(), ProductLogLevel::debug);
  // Qt takes a single ampersand in a button text as the mark of a shortcut letter and draws "&&"
  // as one. This comparison would also accept a text with a lone ampersand, so the count of 2 is
  // checked as well.
  EXPECT_EQ(tab.rename_btn->text().replace("&&", "&"), "Rename & Reset Sorrel Log");
  EXPECT_EQ(tab.rename_btn->text().count(QChar('&')), 2) << "shown with one ampersand, not as a mnemonic";
  EXPECT_EQ(tab.collect_btn->text(), "Collect Diagnostics");
  EXPECT_TRUE(tab.collect_btn->isEnabled());
  EXPECT_EQ(tab.collect_btn->height(), 40);
  EXPECT_EQ(tab.collect_btn->font().pixelSize(), 14);
  EXPECT_DOUBLE_EQ(progress_fraction(*tab.progress), 0.0);
  EXPECT_EQ(tab.status_label->text(), "Ready");
  EXPECT_EQ(tab.view_summary_btn->text(), QString::fromUtf8("\U0001F4CA View Summary"));
  EXPECT_EQ(tab.results_text->requested_height(), 120);
  EXPECT_FALSE(tab.results_text->isReadOnly());
  // Hidden, but keeping their places so that showing them puts them back.
  for (QWidget* hidden : {tab.results_frame, static_cast<QWidget*>(tab.view_summary_btn)}) {
    // isVisibleTo asks whether the widget would show along with the window, so it sees a hidden
    // parent between the two as well as the widget's own state.
    EXPECT_FALSE(hidden->isVisibleTo(shown.window.get()));
    EXPECT_TRUE(hidden->sizePolicy().retainSizeWhenHidden());
  }
  // The radio buttons read and select the level they name.
  const std::pair<QRadioButton*, ProductLogLevel> radios[] = {{tab.loglevel_info, ProductLogLevel::info},
                                                              {tab.loglevel_debug, ProductLogLevel::debug},
                                                              {tab.loglevel_trace, ProductLogLevel::trace}};
  for (const auto& [radio, level] : radios) {
    EXPECT_EQ(radio->text().toStdString(), level_button_text(level));
    // The choice starts at debug and the loop goes info, debug, trace, so each call has to move
    // the selection rather than find it already there.
    tab.set_loglevel_choice(level);
    EXPECT_TRUE(radio->isChecked());
    EXPECT_EQ(tab.loglevel_choice(), level);
  }
}

TEST(MainWindow, RadioButtonTipsShowBelowRightAndGoOnLeave) {
  ShownWindow shown;
  CollectTab& tab = shown.tab;
  const std::tuple<QRadioButton*, Tooltip*, const char*> cases[] = {
      {tab.loglevel_info, tab.info_tip, "Standard"},
      {tab.loglevel_debug, tab.debug_tip, "Detailed for troubleshooting"},
      {tab.loglevel_trace, tab.trace_tip, "Most verbose"}};
  for (const auto& [button, tip, text] : cases) {
    EXPECT_EQ(tip->_widget, button);
    // _tip is null while no tip is up, so it tells the state as well as giving access to the tip:
    // filled on Enter, emptied on Leave.
    EXPECT_TRUE(tip->_tip.isNull());
    QEvent enter(QEvent::Enter);
    // sendEvent delivers the event before it returns, so the tip has to appear at once, without a
    // delay or a pass of the event loop.
    QCoreApplication::sendEvent(button, &enter);
    ASSERT_FALSE(tip->_tip.isNull()) << text;
    EXPECT_EQ(tip->_tip->text(), text);
    EXPECT_TRUE(tip->_tip->isWindow());
    // The tip is a window, so its pos() is in screen coordinates, as is the result of mapToGlobal.
    // A button 22 pixels high at (100, 300) puts the tip at (120, 326).
    EXPECT_EQ(tip->_tip->pos(), button->mapToGlobal(QPoint(0, 0)) + QPoint(20, button->height() + 4));
    EXPECT_EQ(tip->_tip->font().pointSize(), 9);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(button, &leave);
    EXPECT_TRUE(tip->_tip.isNull()) << text;
  }
}

TEST(MainWindow, ResizeRuleSizesTheResultsBox) {
  struct Case {
    std::vector<int> heights;
    int expected;
  };
  // A new height is compared with the last one that counted, 700 at the start, and a change below
  // 20 pixels is ignored. Otherwise the box gets the height minus 450, at most 250, so 650 gives
  // 200. In {650, 631} the second height is 69 away from 700 but 19 from 650, so the box stays at
  // 200 instead of going to 181.
  const Case cases[] = {
      {{719}, 120},           // 19 pixels from the start height: left alone
      {{720}, 250},           // 20 pixels: 720 - 450 = 270, lowered to 250
      {{650}, 200},           //
      {{600}, 150},           //
      {{900}, 250},           // any height of 700 or more gives 250
      {{650, 631}, 200},      // 19 pixels after a resize: left alone
      {{650, 630}, 180},      // 20 pixels after a resize
      {{720, 700}, 250},      // back to 700: 250
      {{600, 620, 640}, 190}  // steps of exactly 20 each count
  };
  for (const Case& c : cases) {
    // A new window for each case brings the last counted height back to 700, which the first
    // height of a list is measured from.
    ShownWindow shown;
    for (const int height : c.heights) {
      shown.window->resize(1000, height);
      // Each height has to be dealt with before the next is set, because the rule depends on the
      // sequence and not just on the final height.
      run_posted();
    }
    // Shows that the window really took the height. A resize held back by a size limit would
    // otherwise look like a wrong result of the rule.
    EXPECT_EQ(shown.window->height(), c.heights.back());
    EXPECT_EQ(shown.tab.results_text->requested_height(), c.expected) << "last height " << c.heights.back();
  }
}

TEST(MainWindow, MovingTheWindowLeavesTheResultsBoxAlone) {
  ShownWindow shown;
  // Both offsets exceed the 20-pixel threshold, so a move taken for a change of height would show
  // in the box or in _last_height.
  shown.window->move(shown.window->pos() + QPoint(35, 40));
  run_posted();
  EXPECT_EQ(shown.tab.results_text->requested_height(), 120);
  EXPECT_EQ(shown.window->_last_height, 700);
}

TEST(MainWindow, StatusSetsTheBarOnlyWhenGivenAProgress) {
  ShownWindow shown;
  CollectTab& tab = shown.tab;
  shown.window->update_status("Halfway", 0.5);
  run_posted();
  EXPECT_EQ(tab.status_label->text(), "Halfway");
  EXPECT_DOUBLE_EQ(progress_fraction(*tab.progress), 0.5);
  // A status without a progress changes the text alone, and the bar keeps the 0.5 from before.
  shown.window->update_status("No progress given");
  run_posted();
  EXPECT_EQ(tab.status_label->text(), "No progress given");
  EXPECT_DOUBLE_EQ(progress_fraction(*tab.progress), 0.5);
  // Zero is a progress like another, not a missing one, so it has to bring the bar back from 0.5.
  shown.window->update_status("Zero", 0.0);
  run_posted();
  EXPECT_DOUBLE_EQ(progress_fraction(*tab.progress), 0.0);
}

TEST(MainWindow, ResultLinesCarryTheTimeAndKeepALeadingLineBreak) {
  ShownWindow shown;
  shown.window->log_result("first");
  shown.window->log_result("\n\u2713 Diagnostics saved to: /out/SorrelSupport.zip");
  run_posted();
  // Each call writes the time, " - ", the text and a line break. The second text begins with a
  // break of its own, so its stamp stands alone in rows[1] and the message starts in rows[2].
  const QStringList rows = shown.tab.results_text->toPlainText().split('\n');
  ASSERT_EQ(rows.size(), 4);  // the final line break leaves an empty last row
  const QRegularExpression stamp("^\\d\\d:\\d\\d:\\d\\d - ");
  EXPECT_TRUE(stamp.match(rows[0]).hasMatch()) << rows[0].toStdString();
  EXPECT_TRUE(rows[0].endsWith(" - first"));
  EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d - $").match(rows[1]).hasMatch()) << rows[1].toStdString();
  EXPECT_EQ(rows[2], QString::fromUtf8("\u2713 Diagnostics saved to: /out/SorrelSupport.zip"));
  EXPECT_EQ(rows[3], "");
}

TEST(MainWindow, LinesPostedFromAnotherThreadArriveInOrder) {
  ShownWindow shown;
  const ViewPorts ports = shown.window->ports();
  constexpr int kLines = 300;
  // The worker touches no widget. It hands callbacks to the poster and holds its own copy of the
  // ports, so nothing is shared by reference with the test's thread.
  std::thread worker([ports] {
    for (int i = 0; i < kLines; ++i) {
      ports.poster->post([view = ports.collect, i] { view->log_result("line " + std::to_string(i)); });
    }
  });
  // The test's thread is blocked here while the worker posts, so the 300 lines pile up and are
  // delivered by run_posted in the order they were queued.
  worker.join();
  run_posted();
  const QStringList rows = shown.tab.results_text->toPlainText().split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(rows.size(), kLines);
  for (int i = 0; i < kLines; ++i) EXPECT_TRUE(rows[i].endsWith(QString(" - line %1").arg(i))) << i;
}

TEST(MainWindow, CallbacksForAClosedWindowAreDropped) {
  ViewPorts ports;
  std::atomic<int> ran{0};
  {
    // The inner scope destroys the window while the copied ports live on, as they do in a worker
    // that outlasts the window.
    ShownWindow shown;
    ports = shown.window->ports();
    // Left in the queue on purpose: without run_posted in this scope, the callback is still
    // waiting when the window goes.
    ports.poster->post([&ran] { ++ran; });
  }
  ports.poster->post([&ran] { ++ran; });
  // Calls through the view port have to stay harmless too once the widgets behind them no longer
  // exist.
  ports.collect->update_status("after the window", 1.0);
  ports.collect->log_result("after the window");
  run_posted();
  // The queue has been run by now, so zero means that both callbacks were dropped, the one posted
  // before the window closed and the one posted after.
  EXPECT_EQ(ran.load(), 0);
}

TEST(MainWindow, SummaryPageIsAddedOnceAndShown) {
  ShownWindow shown;
  SorrelSupportToolView& window = *shown.window;
  // Status texts for the Summary page may come before the page exists. They must neither fail nor
  // create it, so the count stays at 2.
  window.set_bt_action_status("Restarting...");
  window.set_conn_action_status("Checking...");
  EXPECT_EQ(window.tabview->count(), 2);
  window.ensure_summary_tab();
  // Going back to the first page lets the second call prove two things: it adds no second Summary
  // page, and it still brings the existing one to the front.
  window.tabview->setCurrentIndex(0);
  window.ensure_summary_tab();
  ASSERT_EQ(window.tabview->count(), 3);
  EXPECT_EQ(window.tabview->tabText(2), "Summary");
  EXPECT_EQ(window.tabview->currentIndex(), 2);
  EXPECT_TRUE(window._summary_tab_created);
}

TEST(MainWindow, ViewSummaryButtonOpensTheSummaryPage) {
  ShownWindow shown;
  shown.window->show_view_summary_button();
  shown.tab.results_frame->show();
  ASSERT_TRUE(shown.tab.view_summary_btn->isVisible());
  QTest::mouseClick(shown.tab.view_summary_btn, Qt::LeftButton);
  EXPECT_EQ(shown.window->tabview->tabText(shown.window->tabview->currentIndex()), "Summary");
}

// Every widget lives inside the window: none may show as a window of its own, on any page.
TEST(MainWindow, NoPartOfTheWindowShowsAsAWindowOfItsOwn) {
  ShownWindow shown;
  const auto expect_only_the_window = [&shown](const char* page) {
    // Runs what is still queued first, so that a stray window shown by a posted call is seen as
    // well.
    run_posted();
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top->isVisible() && top != shown.window.get()) {
        // Reports without ending the loop, so one run names the class of each stray window on the
        // page.
        ADD_FAILURE() << page << ": a " << top->metaObject()->className() << " shows as a window of its own";
      }
    }
  };
  expect_only_the_window("Collect Diagnostics");
  shown.window->tabview->setCurrentIndex(1);
  expect_only_the_window("Log Viewer");
  shown.window->ensure_summary_tab();
  expect_only_the_window("Summary");
}

// The entries draw their text: the value they start with, and what the user types (each compared
// with the same entry empty and without focus, so that no cursor is in the picture).
TEST(MainWindow, EntriesShowTheirText) {
  ShownWindow shown;
  for (QLineEdit* entry : {shown.tab.output_path, shown.tab.time_value}) {
    SCOPED_TRACE(entry->text().toStdString());
    const QImage starting = entry->grab().toImage();
    entry->clear();
    const QImage empty = entry->grab().toImage();
    EXPECT_GT(changed_pixels(starting, empty), 5) << "the starting value is not drawn";

    entry->setFocus();
    QTest::keyClicks(entry, "24");
    // Checks the stored text before the picture, so a failure below points at the drawing and not
    // at the typing.
    EXPECT_EQ(entry->text(), "24");
    entry->clearFocus();
    run_posted();
    EXPECT_GT(changed_pixels(entry->grab().toImage(), empty), 5) << "typed text is not drawn";
  }
}

TEST(MainWindow, RedactPersonalDataIsAnUntickedOptionThatReachesTheRun) {
  ShownWindow shown;
  CollectTab& tab = shown.tab;
  EXPECT_EQ(tab.redact_personal_data->text(), "Redact personal data");
  EXPECT_FALSE(tab.redact_personal_data->isChecked());
  EXPECT_TRUE(tab.redact_personal_data->isVisibleTo(shown.window.get()));
  // collection_options reflects the box at the moment of the call: false here, true after the key
  // press.
  EXPECT_FALSE(tab.collection_options().redact);
  QTest::keyClick(tab.redact_personal_data, Qt::Key_Space);  // reachable from the keyboard
  EXPECT_TRUE(tab.redact_personal_data->isChecked());
  EXPECT_TRUE(tab.collection_options().redact);
  EXPECT_EQ(tab.redact_tip->_widget, tab.redact_personal_data);
}

}  // namespace
}  // namespace sorrel
