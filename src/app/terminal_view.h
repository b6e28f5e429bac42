#pragma once

#include <functional>
#include <mutex>
#include <ostream>

#include "controller/view.h"

namespace sorrel {

// The view of the headless collector: result lines on standard output, progress on standard
// error when that is a terminal. Posted callbacks run at once, one at a time, in posting order.
class TerminalView : public View {
 public:
  TerminalView(std::ostream& out, std::ostream& progress, bool show_progress, CollectionParams options);

  void post(std::function<void()> callback) override;
  void update_status(const std::string& text, double fraction) override;
  void log_result(const std::string& text) override;
  void show_view_summary_button() override {}
  void set_collect_button_enabled(bool enabled) override;
  void hide_view_summary_button() override {}
  void show_results_area() override {}
  void clear_results() override {}
  CollectionParams collection_options() const override { return options_; }
  // No summary page, no log-level controls and no dialogs on a terminal.
  void ensure_summary_tab() override {}
  void set_bt_action_status(const std::string&) override {}
  void set_conn_action_status(const std::string&) override {}
  void show_summary_placeholder() override {}
  void render_overview(const Value&, const DiagnosticsCollector&) override {}
  void render_registry(const Value&, const DiagnosticsCollector&) override {}
  void render_network(const Value&, bool) override {}
  void render_cred_providers(const Value&) override {}
  void render_policy(const Value&) override {}
  std::string loglevel_choice() const override { return "Info"; }
  void set_loglevel_choice(const std::string&) override {}
  void set_loglevel_status(const std::string&) override {}
  void set_output_path(const std::string& path) override { options_.output_path = path; }
  std::optional<std::string> choose_folder(const std::string&) override { return std::nullopt; }

  // The headless collector has no log viewer.
  LogFilterControls log_filter_controls() const override { return {}; }
  void set_log_file_choices(const std::vector<std::string>&, const std::string&) override {}
  void render_log_lines(const ShownLogLines&, std::size_t, const std::string&) override {}
  void update_level_summary(const std::array<std::uint64_t, LOG_LEVEL_COUNT>&) override {}
  void reset_log_filters() override {}
  void show_log_text(const std::string&) override {}
  void append_log_text(const std::string&) override {}
  void show_log_progress(const std::string&, double) override {}
  std::optional<std::string> choose_log_file(const std::string&) override { return std::nullopt; }
  std::optional<std::string> choose_export_file(const std::string&) override { return std::nullopt; }
  void set_clipboard_text(const std::string&) override {}

  // What --record and --network-trace asked for.
  RecordingChoices recording_choices() const override { return recording; }
  RecordingChoices recording;

 private:
  std::ostream& out_;
  std::ostream& progress_;
  bool show_progress_;
  CollectionParams options_;
  std::recursive_mutex post_mutex_;
};

}  // namespace sorrel
