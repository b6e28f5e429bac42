/*
 * Passes view calls on to the window and its tabs, turning standard strings into Qt ones where a
 * widget needs them. Each use of the window is guarded by a null test: after detach() commands do
 * nothing and queries give empty or default values. post and detach share a mutex, so posting may
 * come from other threads. The remaining methods, apart from post_clipboard_text, work on widgets
 * directly and so belong on the user interface thread, where a worker gets by way of post.
 */
#include "ui/window_view.h"

#include <QClipboard>
#include <QString>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/sorrel_support_tool_view.h"
#include "ui/tabs/collect_tab.h"
#include "ui/tabs/log_viewer_tab.h"
#include "ui/tabs/summary_tab.h"
#include "ui/ui_thread.h"

namespace sorrel {

// Waits for a post in progress to finish; later posts find null and are dropped.
void WindowViewAdapter::detach() {
  std::lock_guard lock(mutex_);
  window_ = nullptr;
}

// The lock is held through the hand-over, so the window cannot be detached between the test and
// its use.
void WindowViewAdapter::post(std::function<void()> callback) {
  std::lock_guard lock(mutex_);
  if (window_) post_to_ui_thread(window_, std::move(callback));
}

void WindowViewAdapter::update_status(const std::string& text, double fraction) {
  if (window_) window_->update_status(text, fraction);
}

void WindowViewAdapter::log_result(const std::string& text) {
  if (window_) window_->log_result(text);
}

void WindowViewAdapter::show_view_summary_button() {
  if (window_) window_->show_view_summary_button();
}

// Does more than switch the button: the record button is refreshed as well, and `enabled` true
// also counts as the end of a collection. The window's idle handler comes last, when both buttons
// are already up to date.
void WindowViewAdapter::set_collect_button_enabled(bool enabled) {
  if (!window_) return;
  window_->collect_tab->collect_btn->setEnabled(enabled);
  window_->collect_tab->update_record_button();
  if (enabled) window_->on_collection_idle();
}

// Updates the archive display together with the button, through the same show_archive call that
// show_archive_path uses.
void WindowViewAdapter::hide_view_summary_button() {
  if (!window_) return;
  window_->collect_tab->view_summary_btn->hide();
  window_->collect_tab->show_archive(QString());
}

void WindowViewAdapter::show_results_area() {
  if (window_) window_->collect_tab->results_frame->show();
}

void WindowViewAdapter::clear_results() {
  if (window_) window_->collect_tab->results_text->clear();
}

// Without a window the caller gets default-built options, not an error.
CollectionParams WindowViewAdapter::collection_options() const {
  return window_ ? window_->collect_tab->collection_options() : CollectionParams{};
}

void WindowViewAdapter::ensure_summary_tab() {
  if (window_) window_->ensure_summary_tab();
}

void WindowViewAdapter::set_bt_action_status(const std::string& text) {
  if (window_) window_->set_bt_action_status(text);
}

void WindowViewAdapter::set_conn_action_status(const std::string& text) {
  if (window_) window_->set_conn_action_status(text);
}

// The Summary page's drawings; nothing to draw on before the page exists.
SummaryTab* WindowViewAdapter::summary() const { return window_ ? window_->summary_tab.get() : nullptr; }

// This and the render methods below do nothing while the window has no summary tab. The call is
// not kept for later, so the page has to exist before its data is sent.
void WindowViewAdapter::show_summary_placeholder() {
  if (auto* tab = summary()) tab->show_placeholder();
}

void WindowViewAdapter::render_overview(const Value& data, const DiagnosticsCollector& collector) {
  if (auto* tab = summary()) tab->render_overview(data, collector);
}

void WindowViewAdapter::render_registry(const Value& data, const DiagnosticsCollector& collector) {
  if (auto* tab = summary()) tab->render_registry(data, collector);
}

void WindowViewAdapter::render_network(const Value& data, bool export_tls) {
  if (auto* tab = summary()) tab->render_network(data, export_tls);
}

void WindowViewAdapter::render_cred_providers(const Value& data) {
  if (auto* tab = summary()) tab->render_cred_providers(data);
}

void WindowViewAdapter::render_policy(const Value& data) {
  if (auto* tab = summary()) tab->render_policy(data);
}

std::string WindowViewAdapter::loglevel_choice() const {
  return window_ ? window_->collect_tab->loglevel_choice() : "";
}

void WindowViewAdapter::set_loglevel_choice(const std::string& text) {
  if (window_) window_->collect_tab->set_loglevel_choice(text);
}

void WindowViewAdapter::set_loglevel_status(const std::string& text) {
  if (window_) window_->collect_tab->loglevel_status->setText(QString::fromStdString(text));
}

// Sets the field and also has the window remember the folder, so calling this for a path that
// should not be remembered would have a side effect.
void WindowViewAdapter::set_output_path(const std::string& path) {
  if (!window_) return;
  window_->collect_tab->output_path->setText(QString::fromStdString(path));
  window_->remember_output_folder(path);  // only Browse sets it
}

// choose_folder is a callable held by the window and may be unset, so it is tested before the
// call. An unset one, like a missing window, gives nullopt, and the caller has to handle that as
// no folder chosen. choose_log_file and choose_export_file follow the same pattern.
std::optional<std::string> WindowViewAdapter::choose_folder(const std::string& start_folder) {
  if (!window_ || !window_->choose_folder) return std::nullopt;
  return window_->choose_folder(start_folder);
}

// With no window the controls returned are default-built, so a caller needs no test of its own.
View::LogFilterControls WindowViewAdapter::log_filter_controls() const {
  return window_ ? window_->log_viewer_tab->filter_controls() : LogFilterControls{};
}

void WindowViewAdapter::set_log_file_choices(const std::vector<std::string>& names, const std::string& shown) {
  if (window_) window_->log_viewer_tab->set_log_file_choices(names, shown);
}

void WindowViewAdapter::render_log_lines(const ShownLogLines& lines, std::size_t total_lines,
                                         const std::string& keyword) {
  if (window_) window_->log_viewer_tab->render_log_lines(lines, total_lines, keyword);
}

void WindowViewAdapter::update_level_summary(const std::array<std::uint64_t, LOG_LEVEL_COUNT>& counts) {
  if (window_) window_->log_viewer_tab->update_level_summary(counts);
}

void WindowViewAdapter::reset_log_filters() {
  if (window_) window_->log_viewer_tab->reset_log_filters();
}

void WindowViewAdapter::show_log_text(const std::string& text) {
  if (window_) window_->log_viewer_tab->show_log_text(text);
}

void WindowViewAdapter::append_log_text(const std::string& text) {
  if (window_) window_->log_viewer_tab->append_log_text(text);
}

void WindowViewAdapter::show_log_progress(const std::string& name, double fraction) {
  if (window_) window_->log_viewer_tab->show_log_progress(name, fraction);
}

std::optional<std::string> WindowViewAdapter::choose_log_file(const std::string& start_folder) {
  if (!window_ || !window_->choose_log_file) return std::nullopt;
  return window_->choose_log_file(start_folder);
}

std::optional<std::string> WindowViewAdapter::choose_export_file(const std::string& initial_name) {
  if (!window_ || !window_->choose_export_file) return std::nullopt;
  return window_->choose_export_file(initial_name);
}

// Converts and sets the text on the calling thread, which must be the user interface thread;
// post_clipboard_text is the way in for workers. After detach() the clipboard is left as it was.
void WindowViewAdapter::set_clipboard_text(const std::string& text) {
  if (window_) QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

// The pointer is moved on, so the tab shares the one read-only timeline and the data itself is not
// copied.
void WindowViewAdapter::show_log_timeline(std::shared_ptr<const LogTimeline> timeline) {
  if (window_) window_->log_viewer_tab->show_timeline(std::move(timeline));
}

void WindowViewAdapter::extend_log_lines(const ShownLogLines& lines, std::size_t total_lines,
                                         const std::string& keyword) {
  if (window_) window_->log_viewer_tab->extend_log_lines(lines, total_lines, keyword);
}

void WindowViewAdapter::show_log_preview(const ShownLogLines& lines, const std::string& keyword) {
  if (window_) window_->log_viewer_tab->show_log_preview(lines, keyword);
}

void WindowViewAdapter::show_log_feedback(const std::string& text) {
  if (window_) window_->log_viewer_tab->show_feedback(text);
}

// Sets the clipboard and shows the feedback in one posted callback, so the message cannot appear
// before the text is in place.
void WindowViewAdapter::post_clipboard_text(std::string text, std::string feedback) {
  // Converted here, on the worker: for a large copy the conversion alone would hold up the window.
  QString converted = QString::fromStdString(text);
  // Lets go of the source text before posting, so that a large copy is not held in both encodings
  // while the callback waits.
  text = std::string();
  // The callback captures this, so the adapter has to be alive when it runs. Both strings are
  // moved in, which spares another copy.
  post([this, converted = std::move(converted), feedback = std::move(feedback)] {
    // Tested again because the window may have been detached between the posting and the run.
    if (!window_) return;
    QGuiApplication::clipboard()->setText(converted);
    window_->log_viewer_tab->show_feedback(feedback);
  });
}

void WindowViewAdapter::show_archive_path(const std::string& path) {
  if (window_) window_->collect_tab->show_archive(QString::fromStdString(path));
}

View::RecordingChoices WindowViewAdapter::recording_choices() const {
  return window_ ? window_->collect_tab->recording_choices() : RecordingChoices{};
}

// The tab shows the new phase first; only for idle is the window's handler called afterwards, so
// it finds the tab already in its idle state.
void WindowViewAdapter::show_recording_phase(RecordingPhase phase) {
  if (!window_) return;
  window_->collect_tab->show_recording_phase(phase);
  if (phase == RecordingPhase::idle) window_->on_recording_idle();
}

}  // namespace sorrel
