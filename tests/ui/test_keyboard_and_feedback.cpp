// Keyboard use, what the window says after an action, and what it remembers between starts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QUrl>
#include <QtTest/QTest>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "controller/sorrel_support_tool_controller.h"
#include "support/temp_dir.h"
#include "ui/log_view/log_text_view.h"
#include "ui/tabs/log_viewer_tab.h"
#include "ui/widgets/date_time_picker.h"
#include "window_fixture.h"

namespace sorrel {
namespace {

using testing::changed_pixels;
using testing::run_posted;
using testing::TempDir;

// Five lines in three entries: the indented lines carry no time stamp and belong to the entry
// above them. The line counts expected further down depend on this, so a change here changes them
// too.
const char* const LOG =
    "03/14/24 09:00:00 [1](2) [Info] started\n"
    "03/14/24 09:00:04 [1](2) [Error] request failed\n"
    "   at Client.Send()\n"
    "03/15/24 17:45:30 [1](2) [Debug] last entry\n"
    "   trailing continuation\n";

// The main window with a controller, on whichever page a test chooses.
struct Window : testing::ControlledWindow {
  // Binary mode keeps the line ends as given, so the file has the same bytes on each platform. The
  // file lies in the window's own temporary folder and has to be used while that folder exists.
  std::string write(const std::string& name, const std::string& text) const {
    const auto path = dir.path() / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  // Results of the load reach the window as posted calls, so they are run here before a test reads
  // the view.
  void load(const std::string& path) {
    controller->log_viewer().add_and_load_log(path);
    run_posted();
  }
  // A widget reports hasFocus() only while its window is active, so the focus tests call this
  // first. A failed ASSERT returns from this helper, not from the test.
  void activate() {
    shown.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(shown.window.get()));
  }
};

// Relative luminance from 0 for black to 1 for white. The channels are first turned from sRGB
// values into linear light and then weighted, with green counting most.
double luminance(QColor colour) {
  const auto channel = [](double value) {
    value /= 255.0;
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(colour.red()) + 0.7152 * channel(colour.green()) + 0.0722 * channel(colour.blue());
}

// The ratio runs from 1 for equal colours to 21 for black on white (1.05 / 0.05). The order of the
// arguments does not matter, and the added 0.05 keeps the divisor above zero.
double contrast(QColor a, QColor b) {
  const double high = std::max(luminance(a), luminance(b));
  const double low = std::min(luminance(a), luminance(b));
  return (high + 0.05) / (low + 0.05);
}

// Draws a control without and with the focus and counts the pixels that differ. A control 100
// pixels wide must change in at least 100 of them.
TEST(Keyboard, FocusIsVisibleOnEveryKindOfControl) {
  Window window;
  window.show_log_viewer();
  window.activate();
  LogViewerTab& tab = window.tab;
  QWidget* tab_bar = window.shown.window->tabview->tabBar();
  struct Case {
    const char* name;
    QWidget* widget;
  };
  const Case cases[] = {{"tab bar", tab_bar},
                        {"log text", tab.lv_textbox},
                        {"push button", tab.apply_btn},
                        {"small push button", tab.copy_btn},
                        {"check box", tab.lv_show_warning},
                        {"entry", tab.lv_keyword_entry},
                        {"drop-down", tab.log_file_dropdown}};
  for (const Case& c : cases) {
    // Takes the focus away from the control of the previous round and from the one about to be
    // drawn, so that the first picture really shows it unfocused.
    window.shown.window->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    const QImage without = c.widget->grab().toImage();
    // Styles may draw the focus mark only for focus that came from the keyboard, so the reason is
    // given as Tab.
    c.widget->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    // If the focus did not arrive, the two pictures would be alike and the pixel count would fail
    // for a misleading reason.
    ASSERT_TRUE(c.widget->hasFocus()) << c.name;
    const QImage with = c.widget->grab().toImage();
    // At least a line along the whole width must change, not a dotted hint.
    EXPECT_GE(changed_pixels(without, with), c.widget->width()) << c.name;
  }
}

TEST(Keyboard, EnterPressesTheFocusedButton) {
  Window window;
  window.show_log_viewer();
  window.activate();
  for (QPushButton* button : {window.tab.apply_btn, window.tab.clear_btn, window.tab.top_btn}) {
    QSignalSpy clicked(button, &QPushButton::clicked);
    button->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button, Qt::Key_Return);
    // The click may come at once or a little later, so wait() is used only when none has been
    // counted yet. The exact count on the next line then catches a button that was pressed twice.
    EXPECT_TRUE(clicked.count() == 1 || clicked.wait(2000)) << button->text().toStdString();
    EXPECT_EQ(clicked.count(), 1) << button->text().toStdString();
  }
  // Enter in an entry still filters, as before; it presses no button.
  QSignalSpy applied(window.tab.apply_btn, &QPushButton::clicked);
  window.tab.lv_keyword_entry->setFocus();
  QTest::keyClick(window.tab.lv_keyword_entry, Qt::Key_Return);
  // Gives a delayed click the time to arrive, since a count of zero taken at once would prove
  // little.
  QTest::qWait(50);
  EXPECT_EQ(applied.count(), 0);
}

TEST(Look, TickedCheckBoxShowsAWhiteTickOnBlueAlsoWithFocus) {
  Window window;
  window.show_log_viewer();
  window.activate();
  QCheckBox* box = window.tab.lv_show_info;
  // Puts the box in the wanted state, draws it and counts the blue and the near-white pixels of
  // its indicator.
  const auto indicator_colours = [&](bool ticked, bool focused) {
    box->setChecked(ticked);
    if (focused) {
      box->setFocus(Qt::TabFocusReason);
    } else {
      window.shown.window->setFocus();
    }
    QApplication::processEvents();
    const QImage image = box->grab().toImage();
    const int side = box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box);
    int blue = 0;
    int white = 0;
    // The indicator is taken to sit at the left edge, centred vertically. In a picture 24 pixels
    // high with an 18 pixel indicator, the rows from 3 to 20 are scanned.
    const int top = (image.height() - side) / 2;
    for (int y = top; y < top + side; ++y) {
      for (int x = 0; x < side; ++x) {
        const QColor colour = image.pixelColor(x, y);
        // Blue has to match exactly, so smoothed edge pixels are not counted, while white allows a
        // small margin. That is why the checks below ask for minimum counts and not for exact
        // ones.
        if (colour == QColor("#3b8ed0")) ++blue;
        if (colour.red() > 245 && colour.green() > 245 && colour.blue() > 245) ++white;
      }
    }
    return std::pair{blue, white};
  };
  for (bool focused : {false, true}) {
    const auto [ticked_blue, ticked_white] = indicator_colours(true, focused);
    EXPECT_GE(ticked_blue, 60) << "ticked: the blue box, focus " << focused;
    EXPECT_GE(ticked_white, 10) << "ticked: the white tick, focus " << focused;
    // With the tick removed the blue must vanish completely, also while the box has the focus, so
    // a focus mark in the same blue inside the indicator would fail here.
    const auto [clear_blue, clear_white] = indicator_colours(false, focused);
    EXPECT_EQ(clear_blue, 0) << "cleared: no blue, focus " << focused;
    EXPECT_GE(clear_white, 60) << "cleared: a light box, focus " << focused;
  }
}

TEST(Look, ScrollBarHandleStandsOutFromItsTrack) {
  Window window;
  window.show_log_viewer();
  std::string many;
  // Far more lines than the view can show, so that the scroll bar appears and has a handle shorter
  // than its track.
  for (int i = 0; i < 400; ++i) many += "03/14/24 09:00:00 [1](2) [Info] line " + std::to_string(i) + "\n";
  window.load(window.write("many.log", many));
  QScrollBar* bar = window.tab.lv_textbox->verticalScrollBar();
  ASSERT_TRUE(bar->isVisible());
  // Half way down, the handle covers the middle of the bar and leaves the top free. The pixel at y
  // = 1 is then track and the one at half height is handle.
  bar->setValue(bar->maximum() / 2);
  QApplication::processEvents();
  const QImage image = bar->grab().toImage();
  const int x = image.width() / 2;
  const QColor track = image.pixelColor(x, 1);
  const QColor handle = image.pixelColor(x, image.height() / 2);
  EXPECT_LT(luminance(handle), luminance(track)) << "the handle is the darker";
  // The handle must differ from its track by a ratio of at least 3 to 1, measured by contrast().
  EXPECT_GE(contrast(handle, track), 3.0);
}

TEST(DatePicker, TabGoesThroughTheDaysBeforeOk) {
  Window window;
  // February 2024 has 29 days, so day 29 is the last one in the grid and has to come just before
  // the time fields.
  window.tab.lv_from_entry->setText("02/10/24 08:00:00");
  window.tab.open_date_time_picker(window.tab.lv_from_entry);
  DateTimePicker* picker = window.tab.open_picker;
  ASSERT_NE(picker, nullptr);
  std::vector<QWidget*> order;
  QWidget* widget = picker->prev_year_btn;
  // The focus chain is a ring, so without the limit of 60 steps the walk would not end if OK were
  // missing from it.
  for (int step = 0; step < 60 && widget != picker->ok_btn; ++step) {
    order.push_back(widget);
    widget = widget->nextInFocusChain();
  }
  ASSERT_EQ(widget, picker->ok_btn);
  // Gives the index of a widget on the walk, or the length of the walk if it was not met.
  const auto position = [&](QWidget* wanted) { return std::find(order.begin(), order.end(), wanted) - order.begin(); };
  EXPECT_LT(position(picker->next_year_btn), position(picker->day_button(1)));
  EXPECT_LT(position(picker->day_button(1)), position(picker->day_button(29)));
  EXPECT_LT(position(picker->day_button(29)), position(picker->_hour_var));
  EXPECT_LT(position(picker->_sec_var), position(picker->now_btn));
  picker->_next_month();  // the redrawn days keep their place in the order
  // March has two more days than February. Its last day must still lead to the hour field, so
  // buttons made for the new month may not simply be added at the end of the chain.
  EXPECT_EQ(picker->day_button(31)->nextInFocusChain(), picker->_hour_var);
  picker->close();
}

TEST(DatePicker, OpensAtTheEntryOrNowAndStepsByYear) {
  Window window;
  // A fixed clock keeps the expected values steady while the test runs.
  window.tab.picker_clock = [] { return std::chrono::system_clock::time_point(std::chrono::seconds(1700000000)); };
  // Opens the picker on an entry, copies what it shows and removes it again. The values are copied
  // before close() because the picker must not be read after it is deleted.
  const auto opened = [&](QLineEdit* entry) {
    window.tab.open_date_time_picker(entry);
    DateTimePicker* picker = window.tab.open_picker;
    const auto seen = std::tuple(picker->_year, picker->_month, picker->_selected_day,
                                 (picker->_hour_var->currentText() + ":" + picker->_min_var->currentText() + ":" +
                                  picker->_sec_var->currentText())
                                     .toStdString());
    picker->close();
    delete picker;
    return seen;
  };
  // The expected fields go through the same local time conversion, so the test holds in whatever
  // time zone it runs.
  const LocalDateTime now = local_date_time_of(window.tab.picker_clock());
  // The time parts are padded to two digits, so 7 becomes "07", as in the picker's drop-downs.
  const auto at_now = std::tuple(now.year, now.month, now.day,
                                 std::string(QString("%1:%2:%3")
                                                 .arg(now.hour, 2, 10, QChar('0'))
                                                 .arg(now.minute, 2, 10, QChar('0'))
                                                 .arg(now.second, 2, 10, QChar('0'))
                                                 .toStdString()));
  EXPECT_EQ(opened(window.tab.lv_from_entry), at_now) << "nothing loaded: now";
  window.load(window.write("sample.log", LOG));
  EXPECT_EQ(opened(window.tab.lv_to_entry), at_now) << "an empty entry opens at now, whatever is loaded";
  window.tab.lv_from_entry->setText("01/02/23 03:04:05");
  EXPECT_EQ(opened(window.tab.lv_from_entry), std::tuple(2023, 1, 2, std::string("03:04:05"))) << "the entry's own";

  window.tab.lv_from_entry->setText("02/29/24");
  window.tab.open_date_time_picker(window.tab.lv_from_entry);
  DateTimePicker* picker = window.tab.open_picker;
  picker->next_year_btn->click();
  // 29 February does not exist in 2025, so the day drops to 28. Going back through 2024, which
  // does have a 29th, must not raise it again, and so 2023 shows 28 as well.
  EXPECT_EQ(std::tuple(picker->_year, picker->_month, picker->_selected_day), std::tuple(2025, 2, 28));
  picker->prev_year_btn->click();
  picker->prev_year_btn->click();
  EXPECT_EQ(std::tuple(picker->_year, picker->_month, picker->_selected_day), std::tuple(2023, 2, 28));
  EXPECT_EQ(picker->_month_label->text(), "February 2023");
  picker->close();
}

// Enter in the entry checks its text. Text that is no date sets the "invalid" property and a
// tooltip naming both accepted formats, while empty text counts as no limit and stays unmarked.
TEST(Feedback, DateEntryThatIsNoDateTimeIsMarked) {
  Window window;
  QLineEdit* from = window.tab.lv_from_entry;
  struct Case {
    const char* text;
    bool invalid;
  };
  // The bad cases fail in different ways: no date at all, a month and day out of range, and an
  // hour out of range. The last good case shows that white space around a date is accepted.
  const Case cases[] = {{"abc", true}, {"13/45/24", true},  {"03/14/24 25:00:00", true},
                        {"", false},   {"03/14/24", false}, {" 2024-03-14 09:00:00 ", false}};
  for (const Case& c : cases) {
    from->setText(c.text);
    QTest::keyClick(from, Qt::Key_Return);
    run_posted();
    EXPECT_EQ(from->property("invalid").toBool(), c.invalid) << c.text;
    if (c.invalid) {
      EXPECT_TRUE(from->toolTip().contains("MM/DD/YY HH:MM:SS")) << c.text;
      EXPECT_TRUE(from->toolTip().contains("YYYY-MM-DD HH:MM:SS")) << c.text;
    } else {
      EXPECT_TRUE(from->toolTip().isEmpty()) << c.text;
    }
  }
  // The mark goes as soon as the text is mended, and "Clear Filters" clears it too.
  from->setText("abc");
  // The button marks a bad date just as Enter does.
  window.tab.apply_btn->click();
  EXPECT_TRUE(from->property("invalid").toBool());
  from->setText("03/14/24");
  // Changing the text alone removes the mark; the filter has not been applied again at this point.
  EXPECT_FALSE(from->property("invalid").toBool());
  window.tab.lv_to_entry->setText("tomorrow");
  window.tab.apply_btn->click();
  EXPECT_TRUE(window.tab.lv_to_entry->property("invalid").toBool());
  window.tab.clear_btn->click();
  run_posted();
  EXPECT_FALSE(window.tab.lv_to_entry->property("invalid").toBool());
}

TEST(Feedback, ExportAndCopySayWhatTheyDid) {
  Window window;
  window.load(window.write("sample.log", LOG));
  const auto target = window.dir.path() / "out.log";
  // Replaces the file dialog with a fixed answer, so the test does not stop at a window waiting
  // for a user.
  window.shown.window->log_viewer_tab->export_file_dialog = [&](const std::string&) {
    return std::optional(target.string());
  };
  window.tab.export_btn->click();
  run_posted();
  EXPECT_EQ(window.tab.lv_feedback->text().toStdString(), "Exported 5 lines to " + target.string());
  EXPECT_FALSE(window.tab.lv_feedback->isHidden());
  // Hides the single Info line, which leaves four of the five. The indented lines stay because
  // they belong to the Error and Debug entries.
  window.tab.lv_show_info->click();
  run_posted();
  window.tab.copy_btn->click();
  run_posted();
  EXPECT_EQ(window.tab.lv_feedback->text(), "Copied 4 lines");
}

// The copy's text is built on the worker; the user interface thread only hands it to the clipboard.
TEST(Feedback, CopyJoinsTheLinesOnAWorker) {
  Window window;
  std::deque<std::function<void()>> workers;
  window.load(window.write("sample.log", LOG));
  // Set after the log has been loaded, so the queue holds only work started from here on. The work
  // is kept and not run, which lets the test look at the clipboard between the stages.
  window.controller->set_worker_starter([&](std::function<void()> work) { workers.push_back(std::move(work)); });
  QApplication::clipboard()->setText("before");
  window.tab.copy_btn->click();
  run_posted();
  // front() is used below, so the test must stop if the queue is empty.
  ASSERT_EQ(workers.size(), 1u) << "the copy went to a worker";
  EXPECT_EQ(QApplication::clipboard()->text(), "before") << "nothing copied on the user interface thread";
  // The work runs on a real second thread and is joined, so it has finished before the clipboard
  // is read. What the clipboard still lacks is then waiting as a posted call.
  std::thread worker(std::move(workers.front()));
  worker.join();
  EXPECT_EQ(QApplication::clipboard()->text(), "before") << "the worker only posts";
  run_posted();
  // Five lines need four separators, so the count also shows that no line end follows the last
  // line.
  EXPECT_EQ(QApplication::clipboard()->text().count("\r\n"), 4);
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith("03/14/24 09:00:00 [1](2) [Info] started\r\n"));
  EXPECT_EQ(window.tab.lv_feedback->text(), "Copied 5 lines");
}

TEST(Feedback, DroppedLogFileLoadsLikeBrowse) {
  Window window;
  window.show_log_viewer();
  const std::string path = window.write("dropped.log", LOG);
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
  // Mouse and drag events of a scrolling text view arrive at its viewport, so the test sends them
  // there and not to the view itself.
  QWidget* target = window.tab.lv_textbox->viewport();
  const QPoint at = target->rect().center();
  // In a real drag, Qt delivers a drop only where the drag was accepted before, so acceptance is
  // checked first and the drop is sent afterwards.
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  run_posted();
  EXPECT_EQ(window.tab.log_file_var(), "dropped.log");
  EXPECT_EQ(window.tab.lv_line_count->text(), "5 lines");
  // The size is asserted first because front() on an empty history is undefined.
  ASSERT_EQ(window.controller->log_viewer().log_history().size(), 1u);
  EXPECT_EQ(window.controller->log_viewer().log_history().front().path, path);

  // A folder is not taken.
  QMimeData folder;
  folder.setUrls({QUrl::fromLocalFile(QString::fromStdString(window.dir.path().string()))});
  QDragEnterEvent refused(at, Qt::CopyAction, &folder, Qt::LeftButton, Qt::NoModifier);
  // Starts from refused, so an accepted event could only come from the window's own handling.
  refused.setAccepted(false);
  QApplication::sendEvent(target, &refused);
  EXPECT_FALSE(refused.isAccepted());
}

TEST(Feedback, FinishedRunOffersItsFolderAndPath) {
  Window window;
  CollectTab& tab = window.shown.tab;
  // isVisibleTo asks whether the button would show if the window did, so the answer does not
  // depend on the window being on screen. Hidden parents in between still count as hidden, which
  // is why the results frame is shown below.
  EXPECT_FALSE(tab.open_folder_btn->isVisibleTo(window.shown.window.get()));
  // Just a path: no archive is written, since the buttons work from the text alone.
  const std::string archive = (window.dir.path() / "out" / "SorrelSupport20240314.zip").string();
  window.shown.window->collect_tab->show_archive_path(archive);
  tab.results_frame->show();
  EXPECT_TRUE(tab.open_folder_btn->isVisibleTo(window.shown.window.get()));
  EXPECT_TRUE(tab.copy_path_btn->isVisibleTo(window.shown.window.get()));
  QString opened;
  bool opens = true;
  // Stands between the button and the system's file manager: it records the folder and reports
  // what opens says. opens is captured by reference, so changing it later makes the next click
  // fail.
  window.shown.window->open_folder = [&](const QString& folder) {
    opened = folder;
    return opens;
  };
  tab.open_folder_btn->click();
  run_posted();
  // The archive's parent folder is opened, not the archive itself.
  EXPECT_EQ(opened.toStdString(), (window.dir.path() / "out").string());
  EXPECT_FALSE(tab.results_text->toPlainText().contains("Could not open"));
  opens = false;
  tab.open_folder_btn->click();
  run_posted();
  EXPECT_TRUE(tab.results_text->toPlainText().contains(
      QString::fromStdString("Could not open the folder: " + (window.dir.path() / "out").string())));
  tab.copy_path_btn->click();
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), archive);
  EXPECT_EQ(tab.copy_path_btn->text(), QString::fromUtf8("\u2713 Path Copied"));
  // The next run hides them until it has an archive of its own.
  window.shown.window->collect_tab->hide_view_summary_button();
  EXPECT_FALSE(tab.open_folder_btn->isVisibleTo(window.shown.window.get()));
}

// Two windows use one settings file, one after the other, and a third is given none. The first has
// its size, position, output folder and history changed, and the second must come up with them.
TEST(Settings, RestoredAtTheNextStartAndAbsentWithoutAStore) {
  TempDir store;
  const QString file = QString::fromStdString((store.path() / "tool.ini").string());
  std::string log_path;
  std::string folder;
  {
    Window first;
    // The window takes over the QSettings object, so the test must open its own when it wants to
    // look at the file.
    first.shown.window->use_settings(std::make_unique<QSettings>(file, QSettings::IniFormat));
    first.shown.window->resize(900, 640);
    first.shown.window->move(120, 90);
    folder = (first.dir.path() / "cases").string();
    // Created for real, so that the remembered output folder points to something that exists.
    std::filesystem::create_directories(folder);
    first.shown.window->collect_tab->folder_dialog = [&](const std::string&) { return std::optional(folder); };
    first.shown.tab.browse_btn->click();
    log_path = first.write("kept.log", LOG);
    first.load(log_path);
    EXPECT_TRUE(first.shown.window->close());
    // The second window outlives the first one's folder only in this test: keep the files.
    std::filesystem::copy(first.dir.path(), store.path() / "copy", std::filesystem::copy_options::recursive);
  }
  // The first window's temporary folder disappears with it, so the paths used from here on point
  // to the copy.
  const std::string kept_log = (store.path() / "copy" / "kept.log").string();
  const std::string kept_folder = (store.path() / "copy" / "cases").string();
  {
    // Rewrites two keys to match the copied files; the window's size and position stay as the
    // first window saved them. The object is destroyed at the end of this block, which writes the
    // changes out before the second window reads the file.
    QSettings edit(file, QSettings::IniFormat);
    edit.setValue("collect/output_folder", QString::fromStdString(kept_folder));
    // The second path does not exist on purpose: the history read back must hold one entry, not
    // two.
    edit.setValue("log_viewer/history", QStringList{QString::fromStdString(kept_log), "/no/such/file.log"});
  }
  Window second;
  second.shown.window->use_settings(std::make_unique<QSettings>(file, QSettings::IniFormat));
  EXPECT_EQ(second.shown.window->size(), QSize(900, 640));
  EXPECT_EQ(second.shown.window->pos(), QPoint(120, 90));
  EXPECT_EQ(second.shown.tab.output_path->text().toStdString(), kept_folder);
  ASSERT_EQ(second.controller->log_viewer().log_history().size(), 1u) << "a missing file is left out";
  EXPECT_EQ(second.controller->log_viewer().log_history().front().path, kept_log);
  EXPECT_EQ(second.tab.log_file_dropdown->itemText(0), "kept.log");
  // The file is offered in the drop-down, but nothing is loaded until the user picks it.
  EXPECT_EQ(second.tab.log_file_var(), "") << "remembered, not loaded";
  EXPECT_EQ(second.tab.lv_line_count->text(), "No log loaded");

  // Without a store the window starts as built, whatever another window saved.
  Window plain;
  // use_settings is not called on this window, so the size, folder and empty history must be the
  // built-in ones although the settings file still exists.
  EXPECT_EQ(plain.shown.window->size(), QSize(1000, 700));
  EXPECT_EQ(plain.shown.tab.output_path->text(), "/data/Sorrel Security");
  EXPECT_EQ(plain.tab.log_file_dropdown->itemText(0), "(none)");
}

}  // namespace
}  // namespace sorrel
