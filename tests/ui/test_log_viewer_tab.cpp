/*
 * Drives the Log Viewer page the way a user would, through clicks, typing and loaded files, and
 * checks the texts, rows, marks and files that result. Most tests write a small log into the
 * window's own folder, browse to it, change the filters and then compare the shown rows with the
 * line count and the level summary. Posted work has to run after each action before the results
 * are read, which the click helper does and direct key events need separately. Two tests use the
 * text view alone, without a window, for keyword matching and colours.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QtTest/QTest>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "controller/sorrel_support_tool_controller.h"
#include "support/temp_dir.h"
#include "ui/log_view/log_text_view.h"
#include "ui/tabs/log_viewer_tab.h"
#include "ui/widgets/date_time_picker.h"
#include "window_fixture.h"

namespace sorrel {
namespace {

using testing::run_posted;
using testing::ShownWindow;
using testing::TempDir;

// Reads in binary so that "\r\n" line ends arrive unchanged and can be compared. A file that
// cannot be opened gives an empty string.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The main window on its Log Viewer page.
struct ViewerWindow : testing::ControlledWindow {
  ViewerWindow() { show_log_viewer(); }

  // Creates the folders in between, so a relative name such as "a/first.log" works. The stream is
  // closed before the path is returned, so the log is complete when it is browsed.
  std::string write(const std::string& relative, const std::string& text) const {
    const auto path = dir.path() / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  void click(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
    run_posted();
  }
  // Collects the rows as filtered, not the lines of the file, in the order they are shown.
  QStringList rows() const {
    QStringList all;
    for (std::size_t row = 0; row < tab.lv_textbox->row_count(); ++row) all << tab.lv_textbox->row_text(row);
    return all;
  }
  std::string line_count() const { return tab.lv_line_count->text().toStdString(); }
  std::string summary() const { return tab.lv_level_summary->text().toStdString(); }
};

std::string repeated_lines(int count, const std::string& line) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line + "\n";
  return text;
}

// Eight lines with every level, plus two without a header: a note before the first entry and a
// continuation below the error. Both count as Other in the summary, but the continuation is shown
// or hidden with its error entry while the leading note obeys the Other box. The expected counts
// in several tests depend on this exact text.
const char* const MIXED =
    "leading note\n"
    "03/14/24 09:00:00 [1](2) [Info] started\n"
    "03/14/24 09:00:01 [1](2) [Debug] reading settings\n"
    "03/14/24 09:00:02 [1](2) [Trace] raw bytes\n"
    "03/14/24 09:00:03 [1](2) [Warning] slow answer\n"
    "03/14/24 09:00:04 [1](2) [Error] request failed\n"
    "   at Client.Send()\n"
    "03/14/24 09:00:05 [1](2) [Info] fell back\n";

TEST(LogViewerTab, StartsEmptyOnTheLogViewerPage) {
  ShownWindow shown;
  LogViewerTab& tab = *shown.window->log_viewer_tab;
  EXPECT_EQ(shown.window->tabview->tabText(1), "Log Viewer");
  EXPECT_EQ(tab.frame, shown.window->log_viewer_page);
  EXPECT_EQ(tab.log_file_dropdown->count(), 1);
  EXPECT_EQ(tab.log_file_dropdown->itemText(0), "(none)");
  EXPECT_EQ(tab.log_file_var(), "");
  // All six boxes must start ticked, since an unticked one would hide lines of the first log
  // loaded.
  for (QCheckBox* box : {tab.lv_show_info, tab.lv_show_debug, tab.lv_show_warning, tab.lv_show_trace, tab.lv_show_error,
                         tab.lv_show_other}) {
    EXPECT_TRUE(box->isChecked()) << box->text().toStdString();
  }
  const std::pair<QLineEdit*, QString> placeholders[] = {{tab.lv_from_entry, "MM/DD/YY HH:MM:SS"},
                                                         {tab.lv_to_entry, "MM/DD/YY HH:MM:SS"},
                                                         {tab.lv_keyword_entry, "Keyword search…"}};
  for (const auto& [entry, placeholder] : placeholders) EXPECT_EQ(entry->placeholderText(), placeholder);
  const auto controls = tab.controls();  // a placeholder is never part of the value
  EXPECT_EQ(controls.from_text + controls.to_text + controls.keyword_text, "");
  EXPECT_EQ(tab.lv_line_count->text(), "No log loaded");
  EXPECT_EQ(tab.lv_level_summary->text(), "");
  EXPECT_EQ(tab.lv_textbox->row_count(), 0u);
}

TEST(LogViewerTab, LineCountAndSummaryTexts) {
  struct Case {
    const char* name;
    std::string text;
    // Pointers to members let the table name the boxes before any window exists; each is applied
    // to the case's own tab further down.
    std::vector<QCheckBox * LogViewerTab::*> untick;
    const char* line_count;
    const char* summary;
  };
  const std::string info = "03/14/24 09:00:00 [1](2) [Info] fine";
  // Blank lines are not counted, so a file holding only those reads as no log at all. In the last
  // case only Error stays ticked, and 2 of 8 lines remain: the error and its continuation. The
  // summary ignores the filters and leaves out levels that have no lines.
  const Case cases[] = {
      {"no non-blank line", "\n  \n", {}, "No log loaded", ""},
      {"one line keeps the word lines", info + "\n", {}, "1 lines", "Info: 1"},
      {"thousands carry commas", repeated_lines(1204, info), {}, "1,204 lines", "Info: 1,204"},
      {"everything hidden",
       repeated_lines(1204, info),
       {&LogViewerTab::lv_show_info},
       "0 of 1,204 lines",
       "Info: 1,204"},
      {"info and continuations: two pieces", info + "\n   more\n", {}, "2 lines", "Info: 1  |  Other: 1"},
      {"the summary counts the whole file, in a fixed order",
       MIXED,
       {&LogViewerTab::lv_show_info, &LogViewerTab::lv_show_debug, &LogViewerTab::lv_show_warning,
        &LogViewerTab::lv_show_trace, &LogViewerTab::lv_show_other},
       "2 of 8 lines",
       "Error: 1  |  Warning: 1  |  Info: 2  |  Debug: 1  |  Trace: 1  |  Other: 2"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    ViewerWindow window;
    window.browse(window.write("case.log", test.text));
    EXPECT_EQ(window.tab.log_file_var(), "case.log");
    // Every click filters at once, so no Apply is needed before the texts are compared.
    for (const auto box : test.untick) window.click(window.tab.*box);
    EXPECT_EQ(window.line_count(), test.line_count);
    EXPECT_EQ(window.summary(), test.summary);
  }
}

TEST(LogViewerTab, KeywordMarksEveryOccurrenceWhateverTheLevel) {
  ViewerWindow window;
  window.browse(window.write("mixed.log",
                             "03/14/24 09:00:00 [1](2) [Info] no Error here, said the error handler\n"
                             "03/14/24 09:00:01 [1](2) [Error] request failed\n"
                             "   ERROR ERROR in a continuation\n"
                             "03/14/24 09:00:02 [1](2) [Debug] unrelated\n"));
  // The spaces around the word and its mixed case are deliberate: both are ignored when matching,
  // otherwise no line would be found.
  QTest::keyClicks(window.tab.lv_keyword_entry, "  eRRor ");
  QTest::keyClick(window.tab.lv_keyword_entry, Qt::Key_Return);
  run_posted();
  const LogTextView& text = *window.tab.lv_textbox;
  ASSERT_EQ(text.row_count(), 3u);
  using Spans = std::vector<std::pair<int, int>>;
  // Each span is a start column and a length. The header "03/14/24 09:00:00 [1](2) [Info] " takes
  // 32 characters and "no " three more, so the first match starts at 35.
  EXPECT_EQ(text.keyword_spans(0), (Spans{{35, 5}, {56, 5}}));
  EXPECT_EQ(text.keyword_spans(1), (Spans{{26, 5}}));  // the level word itself
  EXPECT_EQ(text.keyword_spans(2), (Spans{{3, 5}, {9, 5}}));
  EXPECT_EQ(text.row_level(0), LogLevel::info);
  EXPECT_EQ(text.row_level(1), LogLevel::error);
  // A continuation stays at level Other even when its own text contains the word ERROR.
  EXPECT_EQ(text.row_level(2), LogLevel::other);
  EXPECT_EQ(window.line_count(), "3 of 4 lines");

  // The marks are drawn: the yellow background shows on the first row and not below the last.
  const QImage image = window.tab.lv_textbox->viewport()->grab().toImage();
  // Scans whole pixel rows from top up to, but not including, bottom and stops at the first pixel
  // in the exact highlight colour.
  const auto has_highlight = [&](int top, int bottom) {
    for (int y = top; y < bottom; ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if (image.pixelColor(x, y) == LogTextView::highlight_colour()) return true;
      }
    }
    return false;
  };
  const int row_height = QFontMetrics(window.tab.lv_textbox->font()).lineSpacing();
  EXPECT_TRUE(has_highlight(0, row_height));
  // Three rows are shown, so the band starting at four row heights lies clear below the last one,
  // with a row to spare for the view's margin.
  EXPECT_FALSE(has_highlight(4 * row_height, 6 * row_height));
}

TEST(LogTextView, KeywordOccurrencesDoNotOverlapAndIgnoreCase) {
  TempDir dir;
  const auto path = dir.path() / "k.log";
  std::ofstream(path, std::ios::binary) << "aaaaa\nÄäÄ straße\nnothing\n";
  const auto index = LogIndex::load(path.string());
  // Default filter settings let all three lines through, so row numbers equal line numbers in the
  // table below.
  const auto selection = std::make_shared<const LogSelection>(*filter_log(*index, LogFilterSettings{}));
  LogTextView view(nullptr);
  using Spans = std::vector<std::pair<int, int>>;
  // Searching goes on after the end of a match: in "aaaaa" the pairs at 0 and 2 are found, and the
  // single letter left at 4 is too short. The "ä" spans have length 1 although the letter takes
  // two bytes in UTF-8, so columns count characters, not bytes. An empty keyword marks nothing
  // instead of matching everywhere.
  const std::pair<const char*, std::vector<Spans>> cases[] = {
      {"aa", {Spans{{0, 2}, {2, 2}}, Spans{}, Spans{}}},
      {"ä", {Spans{}, Spans{{0, 1}, {1, 1}, {2, 1}}, Spans{}}},
      {"STRASSE", {Spans{}, Spans{}, Spans{}}},  // plain text, no folding of ß
      {"", {Spans{}, Spans{}, Spans{}}},
  };
  for (const auto& [keyword, expected] : cases) {
    SCOPED_TRACE(keyword);
    view.set_lines({index, selection}, QString::fromUtf8(keyword));
    for (std::size_t row = 0; row < expected.size(); ++row) EXPECT_EQ(view.keyword_spans(row), expected[row]);
  }
}

TEST(LogTextView, LevelColours) {
  const std::pair<LogLevel, const char*> cases[] = {{LogLevel::info, "#0066cc"},    {LogLevel::debug, "#555555"},
                                                    {LogLevel::warning, "#cc6600"}, {LogLevel::trace, "#999999"},
                                                    {LogLevel::error, "#cc0000"},   {LogLevel::other, "#000000"}};
  for (const auto& [level, colour] : cases) EXPECT_EQ(LogTextView::level_colour(level), QColor(colour));
  EXPECT_EQ(LogTextView::highlight_colour(), QColor("#fff59d"));
}

TEST(LogViewerTab, LevelBoxesFilterAtOnceEntriesOnlyOnEnterOrApply) {
  ViewerWindow window;
  window.browse(window.write("mixed.log", MIXED));
  ASSERT_EQ(window.line_count(), "8 lines");

  window.click(window.tab.lv_show_error);
  // Two lines disappear, not one: the continuation goes with its error although the Other box is
  // still ticked.
  EXPECT_EQ(window.line_count(), "6 of 8 lines");

  QTest::keyClicks(window.tab.lv_keyword_entry, "fell");
  run_posted();
  EXPECT_EQ(window.line_count(), "6 of 8 lines") << "typing filters nothing";
  window.click(window.tab.apply_btn);
  EXPECT_EQ(window.rows(), QStringList{"03/14/24 09:00:05 [1](2) [Info] fell back"});

  // A date picked into From waits for Enter too.
  window.tab.lv_keyword_entry->clear();
  window.click(window.tab.from_picker_btn);
  ASSERT_TRUE(window.tab.open_picker);
  EXPECT_EQ(window.tab.open_picker->parentWidget(), window.shown.window.get());
  // Accepting the picker writes the current time into From. All dated lines of the log are older,
  // so applying it should leave only lines without a date of their own entry.
  window.tab.open_picker->_on_ok();  // now: no entry of the log is at or after it
  EXPECT_FALSE(window.tab.lv_from_entry->text().isEmpty());
  run_posted();
  EXPECT_EQ(window.line_count(), "1 of 8 lines");
  QTest::keyClick(window.tab.lv_from_entry, Qt::Key_Return);
  run_posted();
  EXPECT_EQ(window.rows(), QStringList{"leading note"}) << "leading lines pass any date bound";

  // Clear resets the boxes and the entries and filters in the same step, bringing back the error
  // hidden at the start.
  window.click(window.tab.clear_btn);
  EXPECT_EQ(window.line_count(), "8 lines");
  EXPECT_TRUE(window.tab.lv_show_error->isChecked());
  EXPECT_EQ(window.tab.lv_from_entry->text(), "");
}

// A failed load only replaces the text on display. The log loaded before, its line count and its
// name in the dropdown stay, so the next filter change shows its rows again: 8 lines less the one
// Trace line.
TEST(LogViewerTab, NotFoundTextGivesWayToTheNextFiltering) {
  ViewerWindow window;
  window.browse(window.write("mixed.log", MIXED));
  window.click(window.tab.load_current_btn);
  const std::string expected =
      "Sorrel log not found at:\n" + (window.dir.path() / "ProgramData" / "Sorrel Security" / "sorrel.log").string();
  EXPECT_EQ(window.tab.lv_textbox->text().toStdString(), expected);
  EXPECT_EQ(window.line_count(), "8 lines");
  EXPECT_EQ(window.tab.log_file_var(), "mixed.log");

  window.click(window.tab.lv_show_trace);
  EXPECT_EQ(window.rows().size(), 7);
  EXPECT_EQ(window.line_count(), "7 of 8 lines");
}

TEST(LogViewerTab, CopyAndExportTheVisibleLines) {
  ViewerWindow window;
  window.browse(window.write("mixed.log", MIXED));
  for (QCheckBox* box : {window.tab.lv_show_info, window.tab.lv_show_debug, window.tab.lv_show_trace,
                         window.tab.lv_show_warning, window.tab.lv_show_other}) {
    window.click(box);
  }
  QApplication::clipboard()->setText("before");
  window.click(window.tab.copy_btn);
  // Copied lines are joined with "\r\n" and have no line end after the last, unlike the exported
  // file below, which ends its last line too. The log itself uses "\n" alone.
  EXPECT_EQ(QApplication::clipboard()->text(),
            "03/14/24 09:00:04 [1](2) [Error] request failed\r\n   at Client.Send()");

  std::string offered;
  const auto target = window.dir.path() / "out.log";
  // Stands in for the file dialog, which would otherwise wait for a user. It records the suggested
  // path and answers with the target.
  window.shown.window->log_viewer_tab->export_file_dialog = [&](const std::string& initial) {
    offered = initial;
    return std::optional(target.string());
  };
  window.click(window.tab.export_btn);
  // Named by the time, in the loaded log's folder.
  const std::filesystem::path offered_path(offered);
  EXPECT_EQ(offered_path.parent_path(), window.dir.path()) << offered;
  EXPECT_TRUE(offered_path.filename().string().starts_with("sorrel_filtered_") && offered.ends_with(".log")) << offered;
  EXPECT_EQ(read_file(target), "03/14/24 09:00:04 [1](2) [Error] request failed\r\n   at Client.Send()\r\n");

  // A failed export appends its error after the lines.
  window.shown.window->log_viewer_tab->export_file_dialog = [&](const std::string&) {
    // The folder "missing" is never created, so opening the file for writing fails.
    return std::optional((window.dir.path() / "missing" / "out.log").string());
  };
  window.click(window.tab.export_btn);
  const QStringList rows = window.rows();
  // Two exported lines, a blank one and the error message. The check must stop the test on
  // failure, because the rows are indexed next.
  ASSERT_EQ(rows.size(), 4);
  EXPECT_EQ(rows[2], "");
  EXPECT_TRUE(rows[3].startsWith("[ERROR exporting] ")) << rows[3].toStdString();
}

TEST(LogViewerTab, PickingANameReadsThatFileAgain) {
  ViewerWindow window;
  const auto first = window.write("a/first.log", "one\n");
  window.browse(first);
  window.browse(window.write("b/second.log", "two\n"));
  EXPECT_EQ(window.tab.log_file_dropdown->count(), 2);
  EXPECT_EQ(window.tab.log_file_var(), "second.log");
  // The first file grows while the second is on display, so the new line can only appear if
  // picking the name reads the file again.
  std::ofstream(first, std::ios::binary | std::ios::app) << "grown\n";
  window.tab.log_file_dropdown->setCurrentIndex(0);
  // Qt emits activated only when a user picks an item, not when the index is set from code, so the
  // signal is sent by hand.
  emit window.tab.log_file_dropdown->activated(0);
  run_posted();
  EXPECT_EQ(window.rows(), (QStringList{"one", "grown"}));
}

TEST(LogViewerTab, ScrollsToTopAndBottomAndCopiesASelection) {
  ViewerWindow window;
  std::string text;
  for (int i = 0; i < 500; ++i) text += "line " + std::to_string(i) + "\n";
  window.browse(window.write("long.log", text));
  LogTextView& view = *window.tab.lv_textbox;
  window.click(window.tab.bottom_btn);
  EXPECT_GT(view.first_visible_row(), 400u);
  // The scroll bar counts in rows, so at the bottom its maximum equals the first visible row.
  EXPECT_EQ(static_cast<int>(view.first_visible_row()), view.verticalScrollBar()->maximum());
  window.click(window.tab.top_btn);
  EXPECT_EQ(view.first_visible_row(), 0u);

  // Drag from the start of row 0 to the third character of row 1.
  const QFontMetrics metrics(view.font());
  const int row = metrics.lineSpacing();
  // Row 0 begins 2 pixels below the top edge, and half a row more aims at its middle. The x of 1
  // lies before the first character, so the selection includes it.
  const QPoint start(1, 2 + row / 2);
  const QPoint end(4 + metrics.horizontalAdvance("lin"), 2 + row + row / 2);
  QTest::mousePress(view.viewport(), Qt::LeftButton, {}, start);
  // QTest::mouseMove cannot say that a button is held, so the drag event is built by hand with the
  // left button down.
  QMouseEvent move(QEvent::MouseMove, end, view.viewport()->mapToGlobal(end), Qt::NoButton, Qt::LeftButton, {});
  QApplication::sendEvent(view.viewport(), &move);
  QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, end);
  EXPECT_EQ(view.selected_text(), "line 0\nlin");
  view.setFocus();
  QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "line 0\nlin");
  QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
  // 500 rows are joined by 499 line ends, with none after the last row.
  EXPECT_EQ(view.selected_text().count('\n'), 499);
}

TEST(LogViewerTab, DemoLogWithAndWithoutFilters) {
  ViewerWindow window;
  window.browse(SORREL_SOURCE_DIR "/tests/ui/data/demo_sorrel.log");
  EXPECT_EQ(window.line_count(), "22 lines");
  window.click(window.tab.lv_show_debug);
  window.click(window.tab.lv_show_trace);
  // The entries are set without Enter, so both dates and the keyword take effect together when
  // Apply is clicked, on top of the two boxes already unticked.
  window.tab.lv_from_entry->setText("03/14/24 09:00:00");
  window.tab.lv_to_entry->setText("03/14/24 09:30:00");
  QTest::keyClicks(window.tab.lv_keyword_entry, "error");
  window.click(window.tab.apply_btn);
  EXPECT_EQ(window.line_count(), "6 of 22 lines");
}

}  // namespace
}  // namespace sorrel
