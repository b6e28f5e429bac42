// The Log Viewer's additions: problem steps, going to a time, the timeline, following, keys.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QtTest/QTest>
#include <filesystem>
#include <fstream>

#include "controller/sorrel_support_tool_controller.h"
#include "support/problem_log.h"
#include "ui/log_view/log_text_view.h"
#include "ui/log_view/log_timeline_strip.h"
#include "ui/tabs/log_viewer_tab.h"
#include "window_fixture.h"

namespace sorrel {
namespace {

using testing::PROBLEM_LOG;
using testing::run_posted;

// A viewer window driven by keyboard and file changes. The window is shown on the Log Viewer page
// and made active before a test runs, because key presses sent to an inactive window would not
// trigger its shortcuts. Tests write sorrel.log, act on the tab, and then read the marker, the
// note and the row count back through the small accessors.
struct KeyedViewer : testing::ControlledWindow {
  KeyedViewer() {
    show_log_viewer();
    // Shortcuts reach only the active window.
    shown.window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(shown.window.get()));
  }
  // The stream is a temporary, so the file is flushed and closed before the path is returned and
  // the viewer can read all of it. Binary mode keeps "\n" as one byte on every platform. Pass
  // std::ios::app to grow the log; the default empties it first.
  std::string write(const std::string& text, std::ios::openmode mode = std::ios::trunc) const {
    const auto path = dir.path() / "sorrel.log";
    std::ofstream(path, std::ios::binary | mode) << text;
    return path.string();
  }
  void load(const std::string& text) {
    browse(write(text));
    // Focus goes to the text so that the next key() lands there and not in an entry or button.
    tab.lv_textbox->setFocus();
  }
  void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // The key goes to whichever widget has the focus, as it would for a user. After Ctrl+F, for
    // instance, a following Return reaches the keyword entry. The text view is used only when
    // nothing has the focus.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : tab.lv_textbox, key, modifiers);
    run_posted();
  }
  // Runs one check of the followed file by hand, so the tests need not wait for follow_timer to
  // fire.
  void follow_look() {
    controller->log_viewer().check_followed_log();
    run_posted();
  }
  // The "(none)" text lets one endsWith() comparison serve both a marked row and a missing marker.
  QString marked() const {
    const auto row = tab.lv_textbox->marked_row();
    return row ? tab.lv_textbox->row_text(*row) : QString("(none)");
  }
  // A hidden label counts as no note, so "" in the tables holds whether the label is hidden or
  // shown without text.
  QString feedback() const { return tab.lv_feedback->isVisible() ? tab.lv_feedback->text() : QString(); }
  std::size_t rows() const { return tab.lv_textbox->row_count(); }
};

// The steps share one viewer and build on each other: each starts from the marker and the boxes
// the step before left behind, so reordering or removing a row changes what the later rows should
// expect.
TEST(ProblemSteps, KeysButtonsWarningsFiltersAndWrapping) {
  struct Press {
    const char* how;  // F8, S-F8, next, prev, warnings (toggles the box), info-off (unticks Info)
    const char* marked_ends_with;
    const char* note;  // nullptr: the note is not this step's business
  };
  // With errors at b and e and a warning at c, F8 walks b, e and then wraps to b. Shift+F8 from b
  // wraps back to e. Once warnings are included, going back from e stops at c instead of b, and
  // the wrap note says "error or warning".
  const Press presses[] = {
      {"F8", "[Error] b", ""},
      {"F8", "[Error] e", ""},
      {"F8", "[Error] b", "Wrapped to the first error"},
      {"S-F8", "[Error] e", "Wrapped to the last error"},
      {"warnings", "[Error] e", nullptr},
      {"prev", "[Warning] c", ""},
      {"next", "[Error] e", ""},
      {"info-off", "(none)", ""},  // a new filtering takes the marker away
      {"F8", "[Error] b", ""},
      {"S-F8", "[Error] e", "Wrapped to the last error or warning"},
  };
  KeyedViewer viewer;
  viewer.load(PROBLEM_LOG);
  for (const Press& press : presses) {
    const std::string how = press.how;
    if (how == "F8") viewer.key(Qt::Key_F8);
    if (how == "S-F8") viewer.key(Qt::Key_F8, Qt::ShiftModifier);
    if (how == "next") QTest::mouseClick(viewer.tab.next_problem_btn, Qt::LeftButton);
    if (how == "prev") QTest::mouseClick(viewer.tab.prev_problem_btn, Qt::LeftButton);
    if (how == "warnings") viewer.tab.lv_include_warnings->toggle();
    if (how == "info-off") viewer.tab.lv_show_info->toggle();
    run_posted();
    // Only the end is compared, since the rows begin with a date-time and ids that do not matter
    // here.
    EXPECT_TRUE(viewer.marked().endsWith(press.marked_ends_with)) << how << ": " << viewer.marked().toStdString();
    if (press.note) {
      EXPECT_EQ(viewer.feedback().toStdString(), press.note) << how;
    }
  }
  // Without any error among the shown lines the marker stays and a note says so.
  viewer.tab.lv_show_error->toggle();
  // Warnings were included by an earlier step, so both levels must be hidden before F8 has nothing
  // to find. The toggles also filter anew, which has already removed the marker from e.
  viewer.tab.lv_show_warning->toggle();
  run_posted();
  viewer.key(Qt::Key_F8);
  EXPECT_EQ(viewer.marked(), "(none)");
  EXPECT_EQ(viewer.feedback(), "No error or warning among the shown lines");
  for (QPushButton* button : {viewer.tab.next_problem_btn, viewer.tab.prev_problem_btn})
    EXPECT_TRUE(button->toolTip().contains("F8")) << button->text().toStdString();
}

TEST(ProblemSteps, MarkerIsDrawnAndBroughtIntoView) {
  KeyedViewer viewer;
  std::string text;
  // The info lines fill rows 0 to 399, which puts the only error at row 400, far outside the first
  // screen.
  for (int i = 0; i < 400; ++i) text += "03/14/24 09:00:00 [1](2) [Info] line " + std::to_string(i) + "\n";
  text += "03/14/24 09:10:00 [1](2) [Error] far down\n";
  viewer.load(text);
  viewer.key(Qt::Key_F8);
  const auto row = viewer.tab.lv_textbox->marked_row();
  ASSERT_TRUE(row);
  EXPECT_EQ(*row, 400u);
  // The two bounds together show that the view scrolled down to the marker without going past it.
  // The lower one leaves room for up to 99 rows above the marked one.
  EXPECT_GT(viewer.tab.lv_textbox->first_visible_row(), 300u);
  EXPECT_LE(viewer.tab.lv_textbox->first_visible_row(), 400u);
  // The text keeps the focus after the jump, so F8 can be pressed again straight away.
  EXPECT_EQ(QApplication::focusWidget(), viewer.tab.lv_textbox);
}

// Each case gets a fresh viewer, so a marker or note from one entry cannot satisfy the next.
TEST(GoToTime, BeforeFirstAfterLastAndNotADate) {
  struct Case {
    const char* entry;
    const char* marked_ends_with;
    const char* note;
  };
  // Entries may be a date alone, a full date-time or the year-first form. A time between or before
  // lines goes to the first dated line at or after it; a time past the end goes to the last line
  // and says so. Text that is no date moves nothing.
  const Case cases[] = {
      {"03/13/24", "[Info] a", ""},  // before the first line: the first dated line
      {"03/14/24 09:00:02", "[Warning] c", ""},
      {"2024-03-14 09:00:03", "[Info] d", ""},
      {"03/14/24 09:00:06", "[Info] f", "No shown line at or after 03/14/24 09:00:06: went to the last line"},
      {"tomorrow", "(none)", "Go to: write a date-time such as 03/14/24 09:30:00"},
  };
  for (const Case& c : cases) {
    KeyedViewer viewer;
    viewer.load(PROBLEM_LOG);
    viewer.tab.lv_goto_entry->setText(c.entry);
    QTest::keyClick(viewer.tab.lv_goto_entry, Qt::Key_Return);
    run_posted();
    EXPECT_TRUE(viewer.marked().endsWith(c.marked_ends_with)) << c.entry << ": " << viewer.marked().toStdString();
    EXPECT_EQ(viewer.feedback().toStdString(), c.note) << c.entry;
    // The entry is flagged only for text that cannot be read as a date. A time past the last line
    // is still a valid entry.
    EXPECT_EQ(viewer.tab.lv_goto_entry->property("invalid").toBool(), std::string(c.entry) == "tomorrow");
    EXPECT_EQ(viewer.rows(), 8u) << "going to a time filters nothing";
  }
}

TEST(Timeline, FollowsTheFiltersAndClicksGoToTheBucket) {
  KeyedViewer viewer;
  EXPECT_FALSE(viewer.tab.lv_timeline->isVisible());
  // From 09:00 to 10:59 at 60 seconds a bucket gives indexes 0 to 119, hence 120 buckets, and
  // 09:30 falls into bucket 30. The line with month 13 has no place on the axis and is only
  // counted as undated.
  viewer.load(
      "03/14/24 09:00:00 [1](2) [Info] a\n"
      "03/14/24 09:30:00 [1](2) [Error] b\n"
      "13/45/24 09:30:00 [1](2) [Info] undated\n"
      "03/14/24 10:59:00 [1](2) [Warning] c\n");
  LogTimelineStrip& strip = *viewer.tab.lv_timeline;
  ASSERT_TRUE(strip.isVisible());
  // This must stop the test on failure, because the following lines dereference the pointer.
  ASSERT_NE(strip.timeline(), nullptr);
  EXPECT_EQ(strip.timeline()->bucket_seconds, 60);
  EXPECT_EQ(strip.timeline()->buckets.size(), 120u);
  EXPECT_TRUE(strip.toolTip().contains("1 header line(s) without a readable date-time are left out"));
  EXPECT_EQ(strip.bucket_text(30).toStdString(), "03/14/24 09:30:00 – 03/14/24 09:30:59\nError: 1");
  // A click on the 09:30 bar marks its first line; a click on an empty bucket does nothing.
  const QRect bars = strip.rect().adjusted(3, 3, -3, -3);
  // Aims at the middle of a bucket: bucket 30 lies at 30.5/120 of the width. The 120 fits only the
  // unfiltered timeline, so this helper is not usable after the Info box is toggled below.
  const auto x_of = [&](std::size_t bucket) { return bars.left() + int((bucket + 0.5) * bars.width() / 120.0); };
  QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(x_of(10), strip.height() / 2));
  EXPECT_EQ(viewer.marked(), "(none)");
  QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(x_of(30), strip.height() / 2));
  EXPECT_EQ(viewer.marked(), "03/14/24 09:30:00 [1](2) [Error] b");

  viewer.tab.lv_show_info->toggle();  // the strip shows what is shown
  run_posted();
  // Without the Info lines the range starts at 09:30 and ends at 10:59, which is 90 minutes. The
  // undated line was an Info line too, so its count drops to 0.
  EXPECT_EQ(strip.timeline()->buckets.size(), 90u);
  EXPECT_EQ(strip.timeline()->undated, 0u);
  strip.grab().save(QString::fromStdString((viewer.dir.path() / "strip.png").string()));
}

// One followed file goes through every kind of change in turn, with the view at the bottom
// throughout. The steps depend on the file contents left by the ones before.
TEST(Follow, AppendsPartialLinesTruncationAndReplacement) {
  KeyedViewer viewer;
  std::string first;
  for (int i = 0; i < 200; ++i) first += "03/14/24 09:00:00 [1](2) [Info] line " + std::to_string(i) + "\n";
  viewer.load(first);
  LogTextView& text = *viewer.tab.lv_textbox;
  text.scroll_to_bottom();
  QTest::mouseClick(viewer.tab.follow_btn, Qt::LeftButton);
  run_posted();
  EXPECT_TRUE(viewer.controller->log_viewer().log_follow());
  EXPECT_TRUE(viewer.tab.follow_timer->isActive());

  struct Step {
    const char* appended;
    bool replace;  // write the whole file anew instead
    std::size_t rows;
    const char* last_row;
    const char* line_count;
    const char* note;
  };
  // Starting from 200 lines, one appended line makes 201. The half line "[Warn" has no line end
  // yet, so it is held back; the next step completes it and adds a continuation, giving 203.
  // Rewriting the file starts the count again at 1, an empty file gives 0, and a later append is
  // picked up from there.
  const Step steps[] = {
      {"03/14/24 09:00:01 [1](2) [Error] new one\n", false, 201, "03/14/24 09:00:01 [1](2) [Error] new one",
       "201 lines", ""},
      {"03/14/24 09:00:02 [1](2) [Warn", false, 201, "03/14/24 09:00:01 [1](2) [Error] new one", "201 lines", ""},
      {"ing] completed\n   continuation\n", false, 203, "   continuation", "203 lines", ""},
      {"03/14/24 09:00:09 [1](2) [Info] fresh log\n", true, 1, "03/14/24 09:00:09 [1](2) [Info] fresh log", "1 lines",
       "sorrel.log was truncated or replaced: reloaded from the start"},
      {"", true, 0, "", "No log loaded", "sorrel.log was truncated or replaced: reloaded from the start"},
      {"03/14/24 09:00:10 [1](2) [Info] after the reset\n", false, 1, "03/14/24 09:00:10 [1](2) [Info] after the reset",
       "1 lines", ""},
  };
  for (const Step& step : steps) {
    // Clears the note of the previous step, so that an expected "" really means this step produced
    // none.
    viewer.tab.show_log_feedback("");
    viewer.write(step.appended, step.replace ? std::ios::trunc : std::ios::app);
    viewer.follow_look();
    viewer.follow_look();  // a restart loads in the first look; the second finds nothing new
    ASSERT_EQ(viewer.rows(), step.rows) << step.appended;
    // For an empty log, rows - 1 would wrap around to a huge unsigned index.
    if (step.rows != 0) {
      EXPECT_EQ(text.row_text(step.rows - 1).toStdString(), step.last_row);
    }
    EXPECT_EQ(viewer.tab.lv_line_count->text().toStdString(), step.line_count) << step.appended;
    EXPECT_EQ(viewer.feedback().toStdString(), step.note) << step.appended;
    EXPECT_TRUE(text.at_bottom()) << "the view stays at the bottom: " << step.appended << " "
                                  << text.verticalScrollBar()->value() << "/" << text.verticalScrollBar()->maximum();
  }
  // The levels counted before the file was replaced are gone; only the line written after the
  // reset remains.
  EXPECT_EQ(viewer.tab.lv_level_summary->text(), "Info: 1");

  // Off stops the looking: what is written afterwards stays unread.
  QTest::mouseClick(viewer.tab.follow_btn, Qt::LeftButton);
  EXPECT_FALSE(viewer.tab.follow_timer->isActive());
  viewer.write("03/14/24 09:00:11 [1](2) [Info] unseen\n", std::ios::app);
  viewer.follow_look();
  EXPECT_EQ(viewer.rows(), 1u);
}

TEST(Follow, NewLinesPassTheFiltersAndAViewAboveTheEndStays) {
  KeyedViewer viewer;
  std::string first;
  for (int i = 0; i < 300; ++i) first += "03/14/24 09:00:00 [1](2) [Error] failure " + std::to_string(i) + "\n";
  viewer.load(first);
  viewer.tab.lv_keyword_entry->setText("failure");
  QTest::keyClick(viewer.tab.lv_keyword_entry, Qt::Key_Return);
  run_posted();
  viewer.tab.follow_btn->setChecked(true);
  run_posted();
  viewer.tab.lv_textbox->scroll_to_top();
  // Only the second line contains the keyword. It makes 301 shown rows of 302 lines, while the
  // level summary still counts the hidden Info line.
  viewer.write("03/14/24 09:00:01 [1](2) [Info] fine\n03/14/24 09:00:02 [1](2) [Error] failure 300\n", std::ios::app);
  viewer.follow_look();
  EXPECT_EQ(viewer.rows(), 301u);
  EXPECT_EQ(viewer.tab.lv_line_count->text(), "301 of 302 lines");
  EXPECT_EQ(viewer.tab.lv_level_summary->text(), "Error: 301  |  Info: 1");
  EXPECT_EQ(viewer.tab.lv_textbox->first_visible_row(), 0u) << "a view above the end keeps its place";
  // Row 300 is the appended one, so this shows that keyword marks are also worked out for rows
  // added by following.
  EXPECT_EQ(viewer.tab.lv_textbox->keyword_spans(300).size(), 1u);
}

TEST(Keys, FindEscapeEndAndTooltips) {
  KeyedViewer viewer;
  viewer.load(PROBLEM_LOG);
  viewer.tab.lv_textbox->setFocus();
  viewer.key(Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(QApplication::focusWidget(), viewer.tab.lv_keyword_entry);
  QTest::keyClicks(viewer.tab.lv_keyword_entry, "error");
  viewer.key(Qt::Key_Return);
  EXPECT_EQ(viewer.rows(), 3u);
  // Escape in the keyword entry both empties it and filters anew, so all 8 rows return without
  // Return or Apply.
  viewer.key(Qt::Key_Escape);
  EXPECT_EQ(viewer.tab.lv_keyword_entry->text(), "");
  EXPECT_EQ(viewer.rows(), 8u);
  viewer.key(Qt::Key_G, Qt::ControlModifier);
  EXPECT_EQ(QApplication::focusWidget(), viewer.tab.lv_goto_entry);
  // End only scrolls, also pressed again at the bottom: following starts from its own button alone.
  viewer.tab.lv_textbox->scroll_to_top();
  // The first press scrolls down from the top; the other two arrive when the view is already at
  // the bottom.
  for (int press = 0; press < 3; ++press) {
    QTest::keyClick(viewer.tab.lv_textbox, Qt::Key_End);
    run_posted();
    EXPECT_TRUE(viewer.tab.lv_textbox->at_bottom()) << "press " << press;
    EXPECT_FALSE(viewer.tab.follow_btn->isChecked()) << "press " << press;
    EXPECT_FALSE(viewer.controller->log_viewer().log_follow()) << "press " << press;
  }
  QTest::mouseClick(viewer.tab.follow_btn, Qt::LeftButton);
  run_posted();
  EXPECT_TRUE(viewer.controller->log_viewer().log_follow());
  for (QWidget* widget : std::initializer_list<QWidget*>{viewer.tab.lv_keyword_entry, viewer.tab.lv_goto_entry,
                                                         viewer.tab.follow_btn, viewer.tab.lv_include_warnings}) {
    EXPECT_FALSE(widget->toolTip().isEmpty()) << widget->objectName().toStdString();
  }
  EXPECT_TRUE(viewer.tab.lv_keyword_entry->toolTip().contains("Ctrl+F"));
  EXPECT_FALSE(viewer.tab.follow_btn->toolTip().contains("End"));
}

}  // namespace
}  // namespace sorrel
