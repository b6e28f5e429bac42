#pragma once

#include <QDialog>
#include <QPointer>
#include <string_view>

#include "common/clock.h"
#include "logs/local_date_time.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace sorrel {

// A modal calendar and time window that writes "MM/DD/YY HH:MM:SS" into its entry on "OK",
// empties it on "Clear" and leaves it alone when closed. It never filters the log.
class DateTimePicker : public QDialog {
  Q_OBJECT

 public:
  // Fill colours of the calendar's day buttons.
  static constexpr const char* SELECTED_FILL = "#3b8ed0";
  static constexpr const char* TODAY_FILL = "#28a745";

  // Built under `parent`, placed 4 pixels below `target_entry`; "now" comes from `clock`. An
  // entry whose text is no date-time starts at now.
  DateTimePicker(QWidget* parent, QLineEdit* target_entry, Clock clock = system_clock());

  // The entry's text as a starting value (the five user forms, date only at 00:00:00), or `now`.
  static LocalDateTime _parse_seed(std::string_view text, const LocalDateTime& now);

  void _prev_month();
  void _next_month();
  // A year back or on, the month kept (29 February becomes the 28th in a common year).
  void _prev_year();
  void _next_year();
  void _clamp_selected_day();
  void _draw_calendar();
  void _select_day(int day);
  void _set_now();
  void _on_ok();
  void _on_clear();

  // The day button of `day` in the shown month; null when there is none.
  QPushButton* day_button(int day) const;

  QPointer<QLineEdit> target_entry;
  int _year = 2000;
  int _month = 1;
  int _selected_day = 1;
  QComboBox* _hour_var = nullptr;
  QComboBox* _min_var = nullptr;
  QComboBox* _sec_var = nullptr;
  QLabel* _month_label = nullptr;
  QWidget* _grid_frame = nullptr;
  QPushButton* prev_year_btn = nullptr;
  QPushButton* next_year_btn = nullptr;
  QPushButton* prev_btn = nullptr;
  QPushButton* next_btn = nullptr;
  QPushButton* clear_btn = nullptr;
  QPushButton* now_btn = nullptr;
  QPushButton* ok_btn = nullptr;

 private:
  LocalDateTime now() const;
  void set_time_fields(const LocalDateTime& value);
  void place_under_entry();
  // Tab goes from the navigation through the days, then the time, then the buttons.
  void order_focus_chain();

  Clock clock_;
};

}  // namespace sorrel
