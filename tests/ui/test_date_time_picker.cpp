/*
 * Tests the date and time picker by opening it on a text entry and clicking its real buttons. The
 * fixture supplies a shown parent window, the entry and a fixed clock, so results that fall back
 * to "now" are the same on each run. Tests read the picker's state, its grid positions and its
 * drawn pixels, and then what it leaves in the entry. A picker may be gone once it has closed, so
 * it is held by a QPointer. Tests that open several in a loop delete one before opening the next.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest/QTest>
#include <ctime>
#include <memory>

#include "ui/widgets/date_time_picker.h"

namespace sorrel {
namespace {

// Builds a time point from fields read in the machine's own time zone. std::tm counts years from
// 1900 and months from zero, so March 2024 is stored as 124 and 2.
std::chrono::system_clock::time_point local_time(int year, int month, int day, int hour, int minute, int second) {
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  // A negative value lets mktime work out whether daylight saving applies; zero would shift summer
  // times by an hour in zones that have it.
  fields.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&fields));
}

// The fill of a day button, read from its drawn pixels beside the number.
QColor fill_of(QPushButton* button) {
  const QImage image = button->grab().toImage();
  // Four pixels in from the left at half height lies inside the button but clear of the centred
  // number, so the colour is the fill and not the text.
  return image.pixelColor(4, image.height() / 2);
}

// An entry on a shown parent window, with a picker opened on it at a fixed "now".
class DateTimePickerTest : public ::testing::Test {
 protected:
  void open(const QString& entry_text,
            std::chrono::system_clock::time_point now = local_time(2024, 3, 10, 11, 12, 13)) {
    entry->setText(entry_text);
    // The lambda holds its own copy of now, so the picker can ask for the time after open() has
    // returned.
    picker = new DateTimePicker(&parent, entry, [now] { return now; });
    picker->show();
  }
  // If the picker has already been destroyed the QPointer is null, and deleting null does nothing.
  // This body runs before the members are destroyed, so the picker goes before its parent.
  ~DateTimePickerTest() override { delete picker.data(); }

  std::string time_fields() const {
    return (picker->_hour_var->currentText() + ":" + picker->_min_var->currentText() + ":" +
            picker->_sec_var->currentText())
        .toStdString();
  }

  QWidget parent;
  // Owned by parent, which deletes it. parent has to be declared first because this initializer
  // uses its address.
  QLineEdit* entry = new QLineEdit(&parent);
  QPointer<DateTimePicker> picker;

  void SetUp() override {
    entry->setPlaceholderText("MM/DD/YY HH:MM:SS");
    entry->setFixedWidth(155);
    parent.resize(400, 200);
    parent.show();
    // The position test maps the entry to screen coordinates, so the parent must really be on
    // screen before a picker is opened.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
  }
};

struct SeedCase {
  const char* text;
  int year, month, day;
  const char* time;
};

// When the text gives no valid date, the day and the time both come from the fixed now: "abc"
// gives 10 March at 11:12:13. A valid date without a time starts at midnight.
TEST_F(DateTimePickerTest, StartsFromTheEntryOrFromNow) {
  const SeedCase cases[] = {
      {"", 2024, 3, 10, "11:12:13"},                       // empty: now
      {"abc", 2024, 3, 10, "11:12:13"},                    // no format: now
      {"03/14/24", 2024, 3, 14, "00:00:00"},               // date only, no end-of-day rule
      {" 2023-12-01 08:09:10 ", 2023, 12, 1, "08:09:10"},  // white space around
      {"12/31/1999 23:59:59", 1999, 12, 31, "23:59:59"},
      {"02/30/24", 2024, 3, 10, "11:12:13"},  // impossible date: now
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.text);
    open(test.text);
    EXPECT_EQ(picker->_year, test.year);
    EXPECT_EQ(picker->_month, test.month);
    EXPECT_EQ(picker->_selected_day, test.day);
    EXPECT_EQ(time_fields(), test.time);
    // open() overwrites the pointer without deleting what it held, so each round removes its own
    // picker.
    delete picker.data();
  }
}

TEST_F(DateTimePickerTest, IsAModalFixedSizeWindowUnderItsEntry) {
  open("");
  EXPECT_EQ(picker->windowTitle(), "Select Date & Time");
  EXPECT_TRUE(picker->isModal());
  EXPECT_EQ(picker->windowModality(), Qt::ApplicationModal);
  // Equal minimum and maximum sizes are what keep the user from resizing the window.
  EXPECT_EQ(picker->minimumSize(), picker->maximumSize());
  // The picker's top left corner is four pixels below the entry's lower edge, in screen
  // coordinates.
  EXPECT_EQ(picker->pos(), entry->mapToGlobal(QPoint(0, entry->height() + 4)));
  EXPECT_EQ(picker->parentWidget(), &parent);
}

// Row 0 holds the headings, so a day lies in row 1 + (offset + day - 1) / 7, where offset is the
// weekday of the 1st counted from Monday. March 2024 has offset 4: day 31 is cell 34, which is row
// 5, column 6. September 2024 has offset 6: day 30 is cell 35, which is row 6, column 0.
TEST_F(DateTimePickerTest, WeeksStartOnMondayWithEmptyCellsAroundTheMonth) {
  struct Case {
    const char* seed;
    const char* label;
    int day, row, column;
  };
  const Case cases[] = {
      {"03/14/24", "March 2024", 1, 1, 4},  // a Friday
      {"03/14/24", "March 2024", 4, 2, 0},      {"03/14/24", "March 2024", 31, 5, 6},
      {"09/01/24", "September 2024", 1, 1, 6},                                            // a Sunday: six weeks
      {"09/01/24", "September 2024", 30, 6, 0}, {"02/01/21", "February 2021", 28, 4, 6},  // four weeks exactly
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(std::string(test.seed) + " day " + std::to_string(test.day));
    open(test.seed);
    EXPECT_EQ(picker->_month_label->text(), test.label);
    auto* grid = static_cast<QGridLayout*>(picker->_grid_frame->layout());
    int row = 0, column = 0, rows = 0, columns = 0;
    // The call also fills in the row and column spans, which this test does not use.
    grid->getItemPosition(grid->indexOf(picker->day_button(test.day)), &row, &column, &rows, &columns);
    EXPECT_EQ(std::pair(row, column), std::pair(test.row, test.column));
    QStringList headings;
    for (int heading = 0; heading < 7; ++heading) {
      headings << static_cast<QLabel*>(grid->itemAtPosition(0, heading)->widget())->text();
    }
    EXPECT_EQ(headings.join(' '), "Mo Tu We Th Fr Sa Su");
    delete picker.data();
  }
}

// A day beyond the end of the new month is lowered to its last day, and that lower value is then
// kept. From 31 January 2024 the steps give 29 February and 29 March.
TEST_F(DateTimePickerTest, MonthStepsKeepTheSelectedDayInsideTheMonth) {
  struct Case {
    const char* seed;
    int february_day;
  };
  for (const Case test : {Case{"01/31/24", 29}, Case{"01/31/23", 28}}) {
    SCOPED_TRACE(test.seed);
    open(test.seed);
    QTest::mouseClick(picker->next_btn, Qt::LeftButton);
    EXPECT_EQ(picker->_month, 2);
    EXPECT_EQ(picker->_selected_day, test.february_day);
    QTest::mouseClick(picker->next_btn, Qt::LeftButton);
    EXPECT_EQ(picker->_month, 3);
    EXPECT_EQ(picker->_selected_day, test.february_day);  // not raised back to 31
    delete picker.data();
  }
}

TEST_F(DateTimePickerTest, MonthStepsCrossTheYear) {
  open("12/15/23");
  QTest::mouseClick(picker->next_btn, Qt::LeftButton);
  EXPECT_EQ(picker->_month_label->text(), "January 2024");
  EXPECT_EQ(picker->_selected_day, 15);
  QTest::mouseClick(picker->prev_btn, Qt::LeftButton);
  QTest::mouseClick(picker->prev_btn, Qt::LeftButton);
  EXPECT_EQ(picker->_month_label->text(), "November 2023");
}

TEST_F(DateTimePickerTest, SelectedAndTodayColours) {
  const QColor selected(DateTimePicker::SELECTED_FILL);
  const QColor today(DateTimePicker::TODAY_FILL);
  open("03/14/24");  // today is 10 March 2024
  EXPECT_EQ(fill_of(picker->day_button(14)), selected);
  EXPECT_EQ(fill_of(picker->day_button(10)), today);
  // The ordinary fill is measured from an unmarked day, so the test depends on no fixed value for
  // it.
  const QColor plain = fill_of(picker->day_button(11));
  EXPECT_NE(plain, selected);
  EXPECT_NE(plain, today);

  QTest::mouseClick(picker->day_button(10), Qt::LeftButton);  // today selected: the selected colour wins
  EXPECT_EQ(picker->_selected_day, 10);
  EXPECT_TRUE(picker->isVisible());
  EXPECT_EQ(fill_of(picker->day_button(10)), selected);
  EXPECT_EQ(fill_of(picker->day_button(14)), plain);

  QTest::mouseClick(picker->next_btn, Qt::LeftButton);  // April: today not shown
  EXPECT_EQ(fill_of(picker->day_button(10)), selected);
  EXPECT_EQ(fill_of(picker->day_button(11)), plain);
}

// Today and the selected day are the same here, and the selected colour must win without a click.
TEST_F(DateTimePickerTest, EmptyEntryStartsAtTodaySelected) {
  open("");
  EXPECT_EQ(fill_of(picker->day_button(10)), QColor(DateTimePicker::SELECTED_FILL));
}

TEST_F(DateTimePickerTest, OkWritesTheChosenDateTimeAndCloses) {
  open("05/20/24 23:00:00");
  QTest::mouseClick(picker->day_button(9), Qt::LeftButton);
  // On a drop-down that cannot be edited, setCurrentText has an effect only if an item has exactly
  // that text, hence the leading zero.
  picker->_hour_var->setCurrentText("07");
  picker->_min_var->setCurrentText("05");
  picker->_sec_var->setCurrentText("03");
  QTest::mouseClick(picker->ok_btn, Qt::LeftButton);
  EXPECT_EQ(entry->text(), "05/09/24 07:05:03");
  // Closing may hide the picker or destroy it; the null check accepts both.
  EXPECT_FALSE(picker && picker->isVisible());
}

// The entry must keep its old text until OK is pressed, and OK then writes the moment taken over
// by Now.
TEST_F(DateTimePickerTest, NowMovesThePickerButWritesNothing) {
  open("01/02/20 01:02:03");
  QTest::mouseClick(picker->now_btn, Qt::LeftButton);
  EXPECT_EQ(picker->_month_label->text(), "March 2024");
  EXPECT_EQ(picker->_selected_day, 10);
  EXPECT_EQ(time_fields(), "11:12:13");
  EXPECT_EQ(entry->text(), "01/02/20 01:02:03");
  EXPECT_TRUE(picker->isVisible());
  QTest::mouseClick(picker->ok_btn, Qt::LeftButton);
  EXPECT_EQ(entry->text(), "03/10/24 11:12:13");
}

TEST_F(DateTimePickerTest, ClearEmptiesTheEntryAndClosingLeavesIt) {
  open("01/02/20 01:02:03");
  QTest::mouseClick(picker->clear_btn, Qt::LeftButton);
  EXPECT_EQ(entry->text(), "");
  EXPECT_FALSE(picker && picker->isVisible());

  // The entry is filled again because Clear emptied it; otherwise an untouched entry could not be
  // told from a cleared one.
  open("01/02/20 01:02:03");
  picker->close();  // the title bar's close button
  EXPECT_EQ(entry->text(), "01/02/20 01:02:03");
}

}  // namespace
}  // namespace sorrel
