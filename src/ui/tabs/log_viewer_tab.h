#pragma once

#include <QPointer>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/clock.h"
#include "controller/view.h"
#include "logs/local_date_time.h"
#include "logs/log_view_texts.h"

class QCheckBox;
class QTimer;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QWidget;

namespace sorrel {

class DateTimePicker;
class LogTextView;
class LogTimelineStrip;
struct LogTimeline;
class SorrelSupportToolController;

// The "Log Viewer" page: widgets and display operations only; every action other than scrolling
// and opening the date-time picker goes to the controller, which decides what is shown.
class LogViewerTab {
 public:
  explicit LogViewerTab(QWidget* frame);

  // The name the drop-down shows; empty at start.
  QString log_file_var() const;
  // Choices and shown name, without reporting them as the user's pick.
  void set_log_file_choices(const std::vector<std::string>& names, const std::string& shown);
  // The filter controls as they stand (placeholders are never part of an entry's text).
  View::LogFilterControls filter_controls() const;

  void render_log_lines(const ShownLogLines& lines, std::size_t total_lines, const std::string& keyword);
  void update_level_summary(const std::array<std::uint64_t, LOG_LEVEL_COUNT>& counts);
  // Empties the three entries and ticks all six boxes, without filtering.
  void reset_log_filters();
  void show_log_text(const std::string& text);
  void append_log_text(const std::string& text);
  // Loading progress, 0 to 1; the next rendering hides it.
  void show_log_progress(const std::string& name, double fraction);
  void _scroll_to_top();
  void _scroll_to_bottom();
  // Opens a picker for `entry` over the main window; it stays reachable through `open_picker`.
  // An empty entry opens it at the loaded log's last date-time, when there is one.
  void open_date_time_picker(QLineEdit* entry);
  // The date-time of the loaded log's last header line that names one.
  std::optional<LocalDateTime> loaded_log_last_time() const;
  // What an export or copy did, shown in the stats band.
  void show_feedback(const std::string& text);
  // Marks a From or To entry whose text is not a date-time in an accepted form; gives whether it is.
  bool mark_date_entry(QLineEdit* entry);
  // Loads a local log file as "Browse..." would; false when `path` is not one.
  bool load_dropped_file(const QString& path);

  // --- beside the Part's controls: moving through the log, the timeline, following ---
  // Moves the marker to the next / previous Error line (and Warning line when that box is ticked)
  // among the shown lines, coming round at the ends with a note.
  void next_problem();
  void previous_problem();
  // Moves the marker to the first shown line at or after the date-time in the go-to entry.
  void go_to_time();
  // Marks `row`, brings it into view and gives the text area the keyboard.
  void go_to_row(std::size_t row);
  void show_timeline(std::shared_ptr<const LogTimeline> timeline);
  void extend_log_lines(const ShownLogLines& lines, std::size_t total_lines, const std::string& keyword);
  void show_log_preview(const ShownLogLines& lines, const std::string& keyword);
  // Follow on or off, as the toggle does.
  void set_follow(bool on);

  QWidget* const frame;
  SorrelSupportToolController* controller = nullptr;
  // The picker's "now"; tests fix it.
  Clock picker_clock = system_clock();
  // The picker open now, if any.
  QPointer<DateTimePicker> open_picker;

  QComboBox* log_file_dropdown = nullptr;
  QPushButton* browse_btn = nullptr;
  QPushButton* load_current_btn = nullptr;
  QCheckBox* lv_show_info = nullptr;
  QCheckBox* lv_show_debug = nullptr;
  QCheckBox* lv_show_warning = nullptr;
  QCheckBox* lv_show_trace = nullptr;
  QCheckBox* lv_show_error = nullptr;
  QCheckBox* lv_show_other = nullptr;
  QLineEdit* lv_from_entry = nullptr;
  QPushButton* from_picker_btn = nullptr;
  QLineEdit* lv_to_entry = nullptr;
  QPushButton* to_picker_btn = nullptr;
  QLineEdit* lv_keyword_entry = nullptr;
  QPushButton* apply_btn = nullptr;
  QPushButton* clear_btn = nullptr;
  QLabel* lv_line_count = nullptr;
  QLabel* lv_level_summary = nullptr;
  QLabel* lv_feedback = nullptr;
  QProgressBar* lv_progress = nullptr;
  QPushButton* bottom_btn = nullptr;
  QPushButton* top_btn = nullptr;
  QPushButton* export_btn = nullptr;
  QPushButton* copy_btn = nullptr;
  LogTextView* lv_textbox = nullptr;
  QPushButton* prev_problem_btn = nullptr;
  QPushButton* next_problem_btn = nullptr;
  QCheckBox* lv_include_warnings = nullptr;
  QPushButton* follow_btn = nullptr;
  QLineEdit* lv_goto_entry = nullptr;
  QPushButton* goto_btn = nullptr;
  LogTimelineStrip* lv_timeline = nullptr;
  // While following: how often the file is looked at.
  QTimer* follow_timer = nullptr;

 private:
  std::array<QCheckBox*, LOG_LEVEL_COUNT> level_boxes() const;
  QWidget* build_file_band();
  QWidget* build_level_band();
  QWidget* build_search_band();
  QWidget* build_stats_band();
  QWidget* build_navigation_group(QWidget* row);
  void connect_keys();
  void step_problem(bool forward);
  QObject* drop_filter_ = nullptr;
  // Calls the controller's operation when one is set.
  template <typename Operation>
  void call_controller(Operation operation);
};

}  // namespace sorrel
