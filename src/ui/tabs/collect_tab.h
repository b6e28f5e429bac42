#pragma once

#include <QPlainTextEdit>
#include <QWidget>
#include <map>
#include <string>

#include "controller/view.h"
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
class SorrelSupportToolController;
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

// The "Collect Diagnostics" page: widgets and layout only; every control calls the controller.
class CollectTab {
 public:
  // Builds the page on `frame`. Reads nothing of the system but %ProgramData% (via `output_default`).
  CollectTab(QWidget* frame, const std::string& output_default);

  // The seven options as the widgets hold them now.
  CollectionParams collection_options() const;
  // The text of the chosen log-level radio button.
  std::string loglevel_choice() const;
  // Selects the matching radio button without calling the controller.
  void set_loglevel_choice(const std::string& text);
  // The network trace box and the recording's time limit as the widgets hold them now.
  View::RecordingChoices recording_choices() const;
  // "Record Reproduction" or "Stop and Collect", and which controls a recording leaves usable.
  void show_recording_phase(View::RecordingPhase phase);
  // The record button can be pressed only while no collection runs.
  void update_record_button();

  QWidget* const frame;
  SorrelSupportToolController* controller = nullptr;
  ReproductionRecorder* recorder = nullptr;

  const std::map<std::string, std::string> loglevel_display_map;
  const std::map<std::string, std::string> loglevel_reverse_map;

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
  // Beside "Collect Diagnostics": a recorded reproduction, with its two options (opt-in trace,
  // time limit in minutes).
  QPushButton* record_btn = nullptr;
  QCheckBox* include_network_trace = nullptr;
  QSpinBox* recording_limit = nullptr;
  Tooltip* network_trace_tip = nullptr;
  QWidget* options_panel = nullptr;
  View::RecordingPhase recording_phase = View::RecordingPhase::idle;
  QProgressBar* progress = nullptr;
  QLabel* status_label = nullptr;
  QWidget* results_frame = nullptr;
  ResultsBox* results_text = nullptr;
  QPushButton* view_summary_btn = nullptr;
  // Beside "View Summary" after a finished run: the archive's folder, and its path to the clipboard.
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
  QRadioButton* add_loglevel_button(const QString& text, const QString& tip, Tooltip*& tooltip);
  bool collect_held_ = false;  // "Collect Diagnostics" disabled by a recording
};

// The fraction a progress bar shows, 0.0 to 1.0.
double progress_fraction(const QProgressBar& bar);
void set_progress_fraction(QProgressBar& bar, double fraction);

}  // namespace sorrel
