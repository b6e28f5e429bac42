// The Collect page's side of the Collect port: what is shown and what the controls hold.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTime>
#include <chrono>

#include "controller/reproduction_recorder.h"
#include "ui/tabs/collect_tab.h"
#include "ui/ui_thread.h"

namespace sorrel {

// Handles both directions: a path shows the buttons and appears in the tooltip, while an empty one
// hides them and clears the tooltip. The label is set each time, so a text put there since the
// last call does not carry over to another archive.
void CollectTab::show_archive(const QString& path) {
  archive_path = path;
  copy_path_btn->setText("\U0001F4CB Copy Path");
  open_folder_btn->setVisible(!path.isEmpty());
  copy_path_btn->setVisible(!path.isEmpty());
  copy_path_btn->setToolTip(path.isEmpty() ? QString() : "Copy the archive's path: " + path);
}

// A snapshot of the widgets with the texts as typed, for example "1" and "Hour(s)". Nothing is
// validated, and changes made on the page afterwards do not reach the returned copy.
CollectionParams CollectTab::collection_options() const {
  CollectionParams params;
  params.output_path = output_path->text().toStdString();
  params.export_tls = export_tls->isChecked();
  params.collect_sorrel_logs = collect_sorrel_logs->isChecked();
  params.export_app_logs = export_app_logs->isChecked();
  params.export_sec_logs = export_sec_logs->isChecked();
  params.time_value = time_value->text().toStdString();
  params.time_unit = time_unit_var->currentText().toStdString();
  params.redact = redact_personal_data->isChecked();
  return params;
}

CollectView::RecordingChoices CollectTab::recording_choices() const {
  RecordingChoices choices;
  choices.network_trace = include_network_trace->isChecked();
  choices.time_limit = std::chrono::minutes(recording_limit->value());
  return choices;
}

void CollectTab::show_recording_phase(RecordingPhase phase) {
  using Phase = RecordingPhase;
  recording_phase = phase;
  const bool idle = phase == Phase::idle;
  record_btn->setText(phase == Phase::recording || phase == Phase::stopping ? "Stop and Collect"
                                                                            : "Record Reproduction");
  // Style sheet rules that depend on a dynamic property are not evaluated again when it changes;
  // the unpolish and polish pair forces that.
  record_btn->setProperty("recording", phase == Phase::recording);
  record_btn->style()->unpolish(record_btn);
  record_btn->style()->polish(record_btn);
  // The options are taken when the recording starts, and the level is the recording's to manage.
  // Rename & Reset waits too: renaming the log mid-recording would split what is being recorded.
  options_panel->setEnabled(idle);
  recording_limit->setEnabled(idle);
  rename_btn->setEnabled(idle);
  for (QRadioButton* button : {loglevel_info, loglevel_debug, loglevel_trace}) button->setEnabled(idle);
  // "Collect Diagnostics" waits while recording; a stopped recording's own run enables it again.
  if (phase == Phase::starting || phase == Phase::recording) {
    // `collect_held_` records that a recording disabled the button, so that going idle enables it
    // only in that case and not while some other run has it disabled.
    collect_btn->setEnabled(false);
    collect_held_ = true;
  }
  // A run already under way controls the button through set_collect_button_enabled(), so the hold
  // is dropped here. If the recording ends without such a run, the hold remains and the idle step
  // below releases the button.
  if (phase == Phase::stopping && recorder && recorder->collecting()) collect_held_ = false;
  if (idle && collect_held_) {
    collect_btn->setEnabled(true);
    collect_held_ = false;
  }
  // Must follow the changes to `collect_btn`, because when idle the record button takes over that
  // button's enabled state.
  update_record_button();
  // Comes last so that the callback finds the page fully back in its idle state.
  if (idle && recording_idle) recording_idle();
}

// While recording the button is the way to stop, so it stays enabled although "Collect
// Diagnostics" is disabled. In the starting and stopping phases neither condition holds, which
// blocks a second press.
void CollectTab::update_record_button() {
  using Phase = RecordingPhase;
  record_btn->setEnabled(recording_phase == Phase::recording ||
                         (recording_phase == Phase::idle && collect_btn->isEnabled()));
}

std::optional<ProductLogLevel> CollectTab::loglevel_choice() const {
  const int chosen = loglevel_var->checkedId();
  // checkedId() is -1 when no button is checked.
  if (chosen < 0) return std::nullopt;
  return static_cast<ProductLogLevel>(chosen);
}

// A level without a button leaves the selection as it was.
void CollectTab::set_loglevel_choice(ProductLogLevel level) {
  if (QAbstractButton* button = loglevel_var->button(static_cast<int>(level))) button->setChecked(true);
}

void CollectTab::set_loglevel_status(const std::string& text) {
  loglevel_status->setText(QString::fromStdString(text));
}

void CollectTab::set_output_path(const std::string& path) {
  output_path->setText(QString::fromStdString(path));
  if (output_folder_chosen) output_folder_chosen(path);
}

// Without a chooser the answer is the same as for a cancelled dialog.
std::optional<std::string> CollectTab::choose_folder(const std::string& start_folder) {
  return folder_dialog ? folder_dialog(start_folder) : std::nullopt;
}

void CollectTab::set_collect_button_enabled(bool enabled) {
  // Disabling the focused button hands the focus on along the tab order (to the minutes box);
  // after the run it goes where the user goes next.
  if (!enabled && collect_btn->hasFocus()) refocus_after_run_ = true;
  collect_btn->setEnabled(enabled);
  update_record_button();
  if (enabled && refocus_after_run_) {
    refocus_after_run_ = false;
    // isVisibleTo() asks whether the button would show if the page did, so the answer holds even
    // while the page itself is out of view. View Summary gets the focus only if it was shown
    // before this call.
    QWidget* next = view_summary_btn->isVisibleTo(frame) ? static_cast<QWidget*>(view_summary_btn) : collect_btn;
    next->setFocus(Qt::OtherFocusReason);
  }
}

void CollectTab::show_view_summary_button() { view_summary_btn->show(); }

// The archive buttons belong to the same finished run, so they go too and the stored path is
// emptied.
void CollectTab::hide_view_summary_button() {
  view_summary_btn->hide();
  show_archive(QString());
}

void CollectTab::show_results_area() { results_frame->show(); }

void CollectTab::clear_results() { results_text->clear(); }

// The posted function captures the two widgets and its own copy of the text, so it needs nothing
// of the caller's by the time it runs. Without a fraction the bar keeps its value.
void CollectTab::post_status(const std::string& text, std::optional<double> fraction) {
  if (!page_) return;
  QLabel* label = status_label;
  QProgressBar* bar = progress;
  post_to_ui_thread(label, [label, bar, text = QString::fromStdString(text), fraction] {
    label->setText(text);
    if (fraction) set_progress_fraction(*bar, *fraction);
  });
}

void CollectTab::post_result_line(const std::string& text) {
  if (!page_) return;
  // The time is taken before posting, so a line that waits in the queue still shows when it was
  // reported, as in "14:03:07 - Done".
  const QString stamp = QTime::currentTime().toString("HH:mm:ss");
  ResultsBox* box = results_text;
  post_to_ui_thread(box, [box, line = stamp + " - " + QString::fromStdString(text) + "\n"] { box->append_text(line); });
}

}  // namespace sorrel
