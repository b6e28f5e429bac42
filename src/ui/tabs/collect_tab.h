#pragma once

#include <QPlainTextEdit>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "controller/collect_view.h"
#include "controller/log_level.h"
#include "diagnostics/records.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace sorrel {

class ReproductionRecorder;
class CollectController;
class Tooltip;

// The results box: its requested height is set by the main window's resize rule; it still takes
// any extra room the page has.
class ResultsBox : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit ResultsBox(QWidget* parent);
  void set_requested_height(int height);
  int requested_height() const { return requested_height_; }
  QSize sizeHint() const override;
  // Appends `text` at the end, whatever the cursor, and scrolls the end into view.
  void append_text(const QString& text);

 private:
  int requested_height_ = 120;
};

// The "Collect Diagnostics" page: widgets, layout and the Collect port; every control calls the
// controller.
class CollectTab : public CollectView {
 public:
  // Builds the page on `frame`. Reads nothing of the system but %ProgramData% (via `output_default`).
  CollectTab(QWidget* frame, const std::string& output_default);

  // Any thread: stamps the time now / posts the status line's change, and the bar's when given.
  void post_result_line(const std::string& text);
  void post_status(const std::string& text, std::optional<double> fraction);

  // --- the Collect port ---
  void update_status(const std::string& text, double fraction) override { post_status(text, fraction); }
  void log_result(const std::string& text) override { post_result_line(text); }
  void set_collect_button_enabled(bool enabled) override;
  CollectionParams collection_options() const override;
  void show_view_summary_button() override;
  void hide_view_summary_button() override;
  void show_results_area() override;
  void clear_results() override;
  void show_archive_path(const std::string& path) override { show_archive(QString::fromStdString(path)); }
  std::optional<ProductLogLevel> loglevel_choice() const override;
  // Selects the matching radio button without calling the controller.
  void set_loglevel_choice(ProductLogLevel level) override;
  void set_loglevel_status(const std::string& text) override;
  void set_output_path(const std::string& path) override;
  std::optional<std::string> choose_folder(const std::string& start_folder) override;
  // The network trace box and the recording's time limit as the widgets hold them now.
  RecordingChoices recording_choices() const override;
  // "Record Reproduction" or "Stop and Collect", and which controls a recording leaves usable.
  void show_recording_phase(RecordingPhase phase) override;

  // The record button can be pressed only while no collection runs.
  void update_record_button();

  QWidget* const frame;
  CollectController* controller = nullptr;
  ReproductionRecorder* recorder = nullptr;
  // The folder chooser; tests replace it with a scripted answer.
  std::function<std::optional<std::string>(const std::string& start_folder)> folder_dialog;
  // What the window does when a recording ends, or Browse chose a folder.
  std::function<void()> recording_idle;
  std::function<void(const std::string& folder)> output_folder_chosen;

  QLineEdit* output_path = nullptr;
  QPushButton* browse_btn = nullptr;
  QLineEdit* time_value = nullptr;
  QComboBox* time_unit_var = nullptr;
  QCheckBox* collect_sorrel_logs = nullptr;
  QCheckBox* export_app_logs = nullptr;
  QCheckBox* export_sec_logs = nullptr;
  QCheckBox* export_tls = nullptr;
  QCheckBox* redact_personal_data = nullptr;  // opt-in, unticked
  Tooltip* redact_tip = nullptr;
  QLabel* loglevel_status = nullptr;
  QButtonGroup* loglevel_var = nullptr;
  QRadioButton* loglevel_info = nullptr;
  QRadioButton* loglevel_debug = nullptr;
  QRadioButton* loglevel_trace = nullptr;
  Tooltip* info_tip = nullptr;
  Tooltip* debug_tip = nullptr;
  Tooltip* trace_tip = nullptr;
  QPushButton* rename_btn = nullptr;
  QPushButton* collect_btn = nullptr;
  // A recorded reproduction, with its two options (opt-in trace, time limit in minutes).
  QPushButton* record_btn = nullptr;
  QCheckBox* include_network_trace = nullptr;
  QSpinBox* recording_limit = nullptr;
  Tooltip* network_trace_tip = nullptr;
  QWidget* options_panel = nullptr;
  RecordingPhase recording_phase = RecordingPhase::idle;
  QProgressBar* progress = nullptr;
  QLabel* status_label = nullptr;
  QWidget* results_frame = nullptr;
  ResultsBox* results_text = nullptr;
  QPushButton* view_summary_btn = nullptr;
  // After a finished run: the archive's folder, and its path to the clipboard.
  QPushButton* open_folder_btn = nullptr;
  QPushButton* copy_path_btn = nullptr;
  QString archive_path;

  // Shows the two archive buttons for `path`; an empty path hides them.
  void show_archive(const QString& path);

 private:
  QWidget* build_options_band();
  QWidget* build_collection_options();
  QWidget* build_loglevel_panel();
  QWidget* build_controls_band();
  QWidget* build_results_area();
  QRadioButton* add_loglevel_button(ProductLogLevel level, const QString& tip, Tooltip*& tooltip);
  bool collect_held_ = false;       // "Collect Diagnostics" disabled by a recording
  bool refocus_after_run_ = false;  // "Collect Diagnostics" had the keyboard when the run began
  // Gone with the window; what is posted after that is dropped.
  QPointer<QWidget> page_;
};

// The fraction a progress bar shows, 0.0 to 1.0.
double progress_fraction(const QProgressBar& bar);
void set_progress_fraction(QProgressBar& bar, double fraction);

}  // namespace sorrel
