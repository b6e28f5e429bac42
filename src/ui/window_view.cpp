#include "ui/window_view.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/sorrel_support_tool_view.h"
#include "ui/tabs/collect_tab.h"

namespace sorrel {

void WindowView::detach() {
  std::lock_guard lock(mutex_);
  window_ = nullptr;
}

void WindowView::post(std::function<void()> callback) {
  std::lock_guard lock(mutex_);
  if (window_) post_to_ui_thread(window_, std::move(callback));
}

void WindowView::update_status(const std::string& text, double fraction) {
  if (window_) window_->update_status(text, fraction);
}

void WindowView::log_result(const std::string& text) {
  if (window_) window_->log_result(text);
}

void WindowView::show_view_summary_button() {
  if (window_) window_->show_view_summary_button();
}

void WindowView::set_collect_button_enabled(bool enabled) {
  if (window_) window_->collect_tab->collect_btn->setEnabled(enabled);
}

void WindowView::hide_view_summary_button() {
  if (window_) window_->collect_tab->view_summary_btn->hide();
}

void WindowView::show_results_area() {
  if (window_) window_->collect_tab->results_frame->show();
}

void WindowView::clear_results() {
  if (window_) window_->collect_tab->results_text->clear();
}

CollectionParams WindowView::collection_options() const {
  return window_ ? window_->collect_tab->collection_options() : CollectionParams{};
}

void WindowView::ensure_summary_tab() {
  if (window_) window_->ensure_summary_tab();
}

void WindowView::set_bt_action_status(const std::string& text) {
  if (window_) window_->set_bt_action_status(text);
}

void WindowView::set_conn_action_status(const std::string& text) {
  if (window_) window_->set_conn_action_status(text);
}

std::string WindowView::loglevel_choice() const { return window_ ? window_->collect_tab->loglevel_choice() : ""; }

void WindowView::set_loglevel_choice(const std::string& text) {
  if (window_) window_->collect_tab->set_loglevel_choice(text);
}

void WindowView::set_loglevel_status(const std::string& text) {
  if (window_) window_->collect_tab->loglevel_status->setText(QString::fromStdString(text));
}

void WindowView::set_output_path(const std::string& path) {
  if (window_) window_->collect_tab->output_path->setText(QString::fromStdString(path));
}

std::optional<std::string> WindowView::choose_folder(const std::string& start_folder) {
  if (!window_ || !window_->choose_folder) return std::nullopt;
  return window_->choose_folder(start_folder);
}

}  // namespace sorrel
