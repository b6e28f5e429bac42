/*
 * Shows a month grid with hour, minute and second drop-downs and writes the chosen moment into a
 * line edit. The constructor seeds _year, _month and _selected_day from the entry's text or the
 * clock, builds the fixed widgets and draws the month. The navigation, Now and day buttons update
 * those fields and call _draw_calendar, which rebuilds the grid from them, so a changed field
 * shows only after a redraw. The time is held only in the drop-downs. The entry stays untouched
 * until _on_ok or _on_clear, and both then close the dialog.
 */
#include "ui/widgets/date_time_picker.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>
#include <chrono>

#include "common/text.h"
#include "logs/user_datetime.h"
#include "ui/widgets/bold_label.h"
#include "ui/widgets/gray_button.h"

namespace sorrel {
namespace {

constexpr std::array<const char*, 12> MONTH_NAMES{"January",   "February", "March",    "April",
                                                  "May",       "June",     "July",     "August",
                                                  "September", "October",  "November", "December"};
// Monday comes first, in step with the column numbers that weekday_of_first gives.
constexpr std::array<const char*, 7> WEEKDAY_HEADINGS{"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"};
constexpr int CELL_WIDTH = 36;
constexpr int CELL_HEIGHT = 28;

// Pads with a zero on the left, so 7 gives "07"; a longer number is not cut.
QString two_digits(int value) { return QString("%1").arg(value, 2, 10, QChar('0')); }

// Fills the box with 0 to count - 1 in order, so an item's index equals its value; set_time_fields
// relies on that.
QComboBox* time_drop_down(QWidget* parent, int count) {
  auto* box = new QComboBox(parent);
  for (int value = 0; value < count; ++value) box->addItem(two_digits(value));
  box->setFixedWidth(60);
  return box;
}

// Monday 0 to Sunday 6.
int weekday_of_first(int year, int month) {
  using namespace std::chrono;
  // iso_encoding runs from Monday 1 to Sunday 7, hence the minus one: 1 March 2024 is a Friday, so
  // 5 becomes 4.
  const sys_days first{std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} / 1};
  return static_cast<int>(weekday{first}.iso_encoding()) - 1;
}

QString day_style(const char* fill, const char* text) {
  return QString(
             "QPushButton { background-color: %1; color: %2; border-radius: 6px; padding: 0; }"
             "QPushButton:hover { background-color: #bfbfbf; }")
      .arg(fill, text);
}

}  // namespace

// A null entry is accepted: the picker then starts at now, is not moved, and OK and Clear only
// close it.
DateTimePicker::DateTimePicker(QWidget* parent, QLineEdit* entry, Clock clock)
    : QDialog(parent), target_entry(entry), clock_(std::move(clock)) {
  setWindowTitle("Select Date & Time");
  setModal(true);
  setWindowModality(Qt::ApplicationModal);
  // Closing destroys the dialog, so it has to be created with new, and a plain pointer to it must
  // not be used after the close.
  setAttribute(Qt::WA_DeleteOnClose);

  // now() reads clock_, which the initializer list has already set.
  const LocalDateTime seed = _parse_seed(entry ? entry->text().toStdString() : std::string(), now());
  _year = seed.year;
  _month = seed.month;
  _selected_day = seed.day;

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 10, 0, 10);
  column->setSpacing(0);
  column->setSizeConstraint(QLayout::SetFixedSize);  // not resizable

  auto* navigation = new QHBoxLayout;
  navigation->setContentsMargins(10, 0, 10, 0);
  prev_btn = new QPushButton("◀", this);
  prev_btn->setFixedWidth(30);
  prev_btn->setStyleSheet("padding: 0;");  // the theme's padding would not leave the arrow room
  next_btn = new QPushButton("▶", this);
  next_btn->setFixedWidth(30);
  next_btn->setStyleSheet("padding: 0;");
  _month_label = bold_label(QString(), this, 14);
  _month_label->setAlignment(Qt::AlignCenter);
  prev_year_btn = new QPushButton("«", this);
  prev_year_btn->setFixedWidth(30);
  prev_year_btn->setStyleSheet("padding: 0;");
  prev_year_btn->setToolTip("Previous year");
  next_year_btn = new QPushButton("»", this);
  next_year_btn->setFixedWidth(30);
  next_year_btn->setStyleSheet("padding: 0;");
  next_year_btn->setToolTip("Next year");
  prev_btn->setToolTip("Previous month");
  next_btn->setToolTip("Next month");
  navigation->addWidget(prev_year_btn);
  navigation->addWidget(prev_btn);
  navigation->addWidget(_month_label, 1);
  navigation->addWidget(next_btn);
  navigation->addWidget(next_year_btn);
  column->addLayout(navigation);

  _grid_frame = new QWidget(this);
  auto* grid_holder = new QVBoxLayout;
  grid_holder->setContentsMargins(10, 5, 10, 5);
  grid_holder->addWidget(_grid_frame);
  column->addLayout(grid_holder);
  // _draw_calendar casts the frame's layout to QGridLayout without a check, so this has to stay a
  // grid.
  auto* grid = new QGridLayout(_grid_frame);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(2);

  auto* time_row = new QHBoxLayout;
  time_row->setContentsMargins(0, 0, 0, 5);
  _hour_var = time_drop_down(this, 24);
  _min_var = time_drop_down(this, 60);
  _sec_var = time_drop_down(this, 60);
  time_row->addStretch(1);
  time_row->addWidget(bold_label("Time:", this, 0));
  time_row->addWidget(_hour_var);
  time_row->addWidget(new QLabel(":", this));
  time_row->addWidget(_min_var);
  time_row->addWidget(new QLabel(":", this));
  time_row->addWidget(_sec_var);
  time_row->addStretch(1);
  column->addLayout(time_row);
  set_time_fields(seed);

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(10, 0, 10, 0);
  buttons->setSpacing(8);
  clear_btn = new QPushButton("Clear", this);
  clear_btn->setFixedWidth(60);
  clear_btn->setStyleSheet(GRAY_BUTTON);
  now_btn = new QPushButton("Now", this);
  now_btn->setFixedWidth(60);
  now_btn->setStyleSheet(GRAY_BUTTON);
  ok_btn = new QPushButton("OK", this);
  ok_btn->setFixedWidth(80);
  buttons->addStretch(1);
  buttons->addWidget(clear_btn);
  buttons->addWidget(now_btn);
  buttons->addWidget(ok_btn);
  column->addLayout(buttons);

  connect(prev_btn, &QPushButton::clicked, this, [this] { _prev_month(); });
  connect(next_btn, &QPushButton::clicked, this, [this] { _next_month(); });
  connect(prev_year_btn, &QPushButton::clicked, this, [this] { _prev_year(); });
  connect(next_year_btn, &QPushButton::clicked, this, [this] { _next_year(); });
  connect(clear_btn, &QPushButton::clicked, this, [this] { _on_clear(); });
  connect(now_btn, &QPushButton::clicked, this, [this] { _set_now(); });
  connect(ok_btn, &QPushButton::clicked, this, [this] { _on_ok(); });

  // Comes after all the widgets are built, since drawing uses the month label and the grid frame,
  // and the focus chain links the time boxes and the bottom buttons.
  _draw_calendar();
  adjustSize();
  place_under_entry();
}

// Text that trims to nothing skips the parser; that and text the parser rejects both give `now`.
LocalDateTime DateTimePicker::_parse_seed(std::string_view text, const LocalDateTime& now) {
  const std::string trimmed = trim(text);
  if (!trimmed.empty()) {
    if (const auto value = _parse_user_datetime(trimmed, false)) return *value;
  }
  return now;
}

// January steps to December of the year before. The clamp must follow the change because it reads
// the new year and month: 31 March 2024 goes back to 29 February. The lost day is not restored, so
// going on again gives 29 March.
void DateTimePicker::_prev_month() {
  if (_month == 1) {
    _month = 12;
    --_year;
  } else {
    --_month;
  }
  _clamp_selected_day();
  _draw_calendar();
}

void DateTimePicker::_next_month() {
  if (_month == 12) {
    _month = 1;
    ++_year;
  } else {
    ++_month;
  }
  _clamp_selected_day();
  _draw_calendar();
}

// Stops at year 1; _next_year stops at 9999 in the same way, and the button then does nothing.
void DateTimePicker::_prev_year() {
  if (_year <= 1) return;
  --_year;
  _clamp_selected_day();
  _draw_calendar();
}

void DateTimePicker::_next_year() {
  if (_year >= 9999) return;
  ++_year;
  _clamp_selected_day();
  _draw_calendar();
}

void DateTimePicker::_clamp_selected_day() { _selected_day = std::min(_selected_day, days_in_month(_year, _month)); }

// Empties the grid and builds it anew from _year, _month and _selected_day. _month must be 1 to
// 12, as it indexes MONTH_NAMES.
void DateTimePicker::_draw_calendar() {
  auto* grid = static_cast<QGridLayout*>(_grid_frame->layout());
  // Later, not now: the clicked day button may be the one whose signal runs this redraw.
  while (QLayoutItem* item = grid->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      // The old widget lives until the event loop deletes it, so it is hidden to keep it from
      // showing among the new cells.
      widget->hide();
      // Without its name the old button can no longer be found by day_button, which would
      // otherwise meet two children called "day5" until the deletion.
      widget->setObjectName(QString());
      widget->deleteLater();
    }
    // takeAt hands the item over to the caller; deleting it does not delete the widget it held.
    delete item;
  }
  _month_label->setText(QString("%1 %2").arg(MONTH_NAMES[static_cast<std::size_t>(_month - 1)]).arg(_year));

  for (int column = 0; column < 7; ++column) {
    QLabel* heading = bold_label(WEEKDAY_HEADINGS[static_cast<std::size_t>(column)], _grid_frame, 11);
    heading->setFixedWidth(CELL_WIDTH);
    heading->setAlignment(Qt::AlignCenter);
    grid->addWidget(heading, 0, column);
  }
  const LocalDateTime today = now();
  // Today is marked only when the shown month and year are both the current ones.
  const bool today_shown = today.year == _year && today.month == _month;
  const int offset = weekday_of_first(_year, _month);
  const int days = days_in_month(_year, _month);
  for (int day = 1; day <= days; ++day) {
    // Counts cells from the Monday of the first week. In March 2024 the offset is 4: day 1 is cell
    // 4, in row 1, column 4, and day 4 is cell 7, in row 2, column 0. Row 0 holds the headings.
    const int cell = offset + day - 1;
    auto* button = new QPushButton(QString::number(day), _grid_frame);
    button->setObjectName(QString("day%1").arg(day));
    button->setFixedSize(CELL_WIDTH, CELL_HEIGHT);
    // The selection is tested first, so when today is the selected day it gets the selected
    // colour.
    if (day == _selected_day) {
      button->setStyleSheet(day_style(SELECTED_FILL, "white"));
    } else if (today_shown && day == today.day) {
      button->setStyleSheet(day_style(TODAY_FILL, "white"));
    } else {
      button->setStyleSheet(day_style("transparent", "#1a1a1a"));
    }
    connect(button, &QPushButton::clicked, this, [this, day] { _select_day(day); });
    grid->addWidget(button, 1 + cell / 7, cell % 7);
  }
  // Empty cells keep their width, so short months do not narrow the grid.
  for (int column = 0; column < 7; ++column) grid->setColumnMinimumWidth(column, CELL_WIDTH);
  // Needed on each redraw, because the day buttons are new and the old tab order ended with the
  // old ones.
  order_focus_chain();
}

void DateTimePicker::order_focus_chain() {
  std::vector<QWidget*> chain{prev_year_btn, prev_btn, next_btn, next_year_btn};
  for (int day = 1; day <= days_in_month(_year, _month); ++day) {
    if (QPushButton* button = day_button(day)) chain.push_back(button);
  }
  chain.insert(chain.end(), {_hour_var, _min_var, _sec_var, clear_btn, now_btn, ok_btn});
  // setTabOrder links just two widgets, so the whole order is made from neighbouring pairs.
  for (std::size_t i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);
}

void DateTimePicker::_select_day(int day) {
  _selected_day = day;
  // Read before the redraw, which hides the focused button and so moves the focus elsewhere.
  const bool keyboard = focusWidget() && focusWidget()->parentWidget() == _grid_frame;
  _draw_calendar();
  // The pressed button is gone with the redraw; keyboard users go on from its successor.
  if (QPushButton* button = day_button(day); button && keyboard) button->setFocus();
}

// Changes only the dialog; the entry gets the new moment when OK is pressed.
void DateTimePicker::_set_now() {
  const LocalDateTime current = now();
  _year = current.year;
  _month = current.month;
  _selected_day = current.day;
  set_time_fields(current);
  _draw_calendar();
}

// Builds month/day/year with a two-digit year, so 7 March 2024 at 09:05:00 becomes "03/07/24
// 09:05:00". The QPointer is null if the entry was destroyed meanwhile, and the text is then
// dropped.
void DateTimePicker::_on_ok() {
  const QString text =
      QString("%1/%2/%3 %4:%5:%6")
          .arg(two_digits(_month), two_digits(_selected_day), two_digits(_year % 100),
               two_digits(_hour_var->currentText().toInt()), two_digits(_min_var->currentText().toInt()),
               two_digits(_sec_var->currentText().toInt()));
  if (target_entry) target_entry->setText(text);
  close();
}

void DateTimePicker::_on_clear() {
  if (target_entry) target_entry->clear();
  close();
}

// Finds the button by the object name that _draw_calendar gave it, so the names in both places
// must match.
QPushButton* DateTimePicker::day_button(int day) const {
  return _grid_frame->findChild<QPushButton*>(QString("day%1").arg(day), Qt::FindDirectChildrenOnly);
}

// Reads the clock anew on each call, so the mark for today follows the date at the next redraw.
LocalDateTime DateTimePicker::now() const { return local_date_time_of(clock_()); }

void DateTimePicker::set_time_fields(const LocalDateTime& value) {
  // Index and value are the same here, as time_drop_down counts up from 0.
  _hour_var->setCurrentIndex(value.hour);
  _min_var->setCurrentIndex(value.minute);
  _sec_var->setCurrentIndex(value.second);
}

void DateTimePicker::place_under_entry() {
  if (!target_entry) return;
  // The entry's lower left corner is turned into screen coordinates, as a top-level window is
  // moved in those.
  move(target_entry->mapToGlobal(QPoint(0, target_entry->height() + 4)));
}

}  // namespace sorrel
