#pragma once

#include <QPointer>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/clock.h"
#include "controller/log_viewer_view.h"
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
class LogViewerController;
class UiPoster;

// The "Log Viewer" page: widgets, drawing and the Log Viewer port; every action other than
// scrolling and opening the date-time picker goes to the controller, which decides what is shown.
class LogViewerTab : public LogViewerView {
 public:
  explicit LogViewerTab(QWidget* frame);

  // The name the drop-down shows; empty at start.
  QString log_file_var() const;

  // --- the Log Viewer port ---
  Controls controls() const override;
  void set_log_file_choices(const std::vector<std::string>& names, const std::string& shown) override;
  void render_log_lines(const ShownLogLines& lines, std::size_t total_lines, const std::string& keyword) override;
  void extend_log_lines(const ShownLogLines& lines, std::size_t total_lines) override;
  void show_log_preview(const ShownLogLines& lines, const std::string& keyword) override;
  void update_level_summary(const std::array<std::uint64_t, LOG_LEVEL_COUNT>& counts) override;
  void show_log_timeline(std::shared_ptr<const LogTimeline> timeline) override;
  void reset_log_filters() override;
  void show_log_text(const std::string& text) override;
  void append_log_text(const std::string& text) override;
  void show_log_progress(const std::string& name, double fraction) override;
  void show_log_feedback(const std::string& text) override;
  void go_to_row(std::size_t row) override;
  void mark_goto_entry(bool valid) override;
  void show_follow(bool on) override;
  std::optional<std::string> choose_log_file(const std::string& start_folder) override;
  std::optional<std::string> choose_export_file(const std::string& initial_name) override;
  void post_clipboard_text(std::string text, std::string feedback) override;

  void _scroll_to_top();
  void _scroll_to_bottom();
  // Opens a picker for `entry` over the main window; it stays reachable through `open_picker`.
  // An empty entry opens it at the current date and time.
  void open_date_time_picker(QLineEdit* entry);
  // Marks a From or To entry whose text is not a date-time in an accepted form; gives whether it is.
  bool mark_date_entry(QLineEdit* entry);
  // Loads a local log file as "Browse..." would, or opens a "SorrelSupport*.zip" as a bundle;
  // false when `path` is neither.
  bool load_dropped_file(const QString& path);

  QWidget* const frame;
  LogViewerController* controller = nullptr;
  // The window's poster, for what a worker hands over.
  std::shared_ptr<UiPoster> poster;
  // The picker's "now"; tests fix it.
  Clock picker_clock = system_clock();
  // The picker open now, if any.
  QPointer<DateTimePicker> open_picker;
  // The open-file and save-file dialogs; tests replace them with scripted answers.
  std::function<std::optional<std::string>(const std::string& start_folder)> log_file_dialog;
  std::function<std::optional<std::string>(const std::string& initial_name)> export_file_dialog;
  // Opens a dropped "SorrelSupport*.zip"; the window routes it through its own opening.
  std::function<void(const std::string& path)> open_bundle;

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
  QWidget* build_navigation_band();
  void connect_keys();
  QObject* drop_filter_ = nullptr;
  // Calls the controller's operation when one is set. The user asked for something new: the
  // note about the last action is no longer true.
  template <typename Operation>
  void call_controller(Operation operation) {
    if (!controller) return;
    forget_note();
    (controller->*operation)();
  }
  void forget_note();
  // From the start of a load until its lines are drawn: Copy, Export and the filters wait, since
  // they would act on the file shown before.
  void set_loading(bool loading);
  // What the stats band said before a load began, for a load that is given up.
  QString count_before_load_;
  QString summary_before_load_;
};

}  // namespace sorrel
