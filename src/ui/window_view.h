#pragma once

#include <mutex>

#include "controller/view.h"

namespace sorrel {

class SorrelSupportToolView;
class SummaryTab;

// The controller's View on the Qt window. It outlives the window when workers still hold it:
// from then on posts are dropped, and no posted callback reaches the freed window.
class WindowViewAdapter : public View {
 public:
  explicit WindowViewAdapter(SorrelSupportToolView* window) : window_(window) {}

  // Called by the window as it is destroyed, on the user interface thread.
  void detach();

  void post(std::function<void()> callback) override;
  void update_status(const std::string& text, double fraction) override;
  void log_result(const std::string& text) override;
  void show_view_summary_button() override;
  void set_collect_button_enabled(bool enabled) override;
  void hide_view_summary_button() override;
  void show_results_area() override;
  void clear_results() override;
  CollectionParams collection_options() const override;
  void ensure_summary_tab() override;
  void set_bt_action_status(const std::string& text) override;
  void set_conn_action_status(const std::string& text) override;
  void show_summary_placeholder() override;
  void render_overview(const Value& data, const DiagnosticsCollector& collector) override;
  void render_registry(const Value& data, const DiagnosticsCollector& collector) override;
  void render_network(const Value& data, bool export_tls) override;
  void render_cred_providers(const Value& data) override;
  void render_policy(const Value& data) override;
  std::string loglevel_choice() const override;
  void set_loglevel_choice(const std::string& text) override;
  void set_loglevel_status(const std::string& text) override;
  void set_output_path(const std::string& path) override;
  std::optional<std::string> choose_folder(const std::string& start_folder) override;
  LogFilterControls log_filter_controls() const override;
  void set_log_file_choices(const std::vector<std::string>& names, const std::string& shown) override;
  void render_log_lines(const ShownLogLines& lines, std::size_t total_lines, const std::string& keyword) override;
  void update_level_summary(const std::array<std::uint64_t, LOG_LEVEL_COUNT>& counts) override;
  void reset_log_filters() override;
  void show_log_text(const std::string& text) override;
  void append_log_text(const std::string& text) override;
  void show_log_progress(const std::string& name, double fraction) override;
  std::optional<std::string> choose_log_file(const std::string& start_folder) override;
  std::optional<std::string> choose_export_file(const std::string& initial_name) override;
  void set_clipboard_text(const std::string& text) override;
  void show_log_feedback(const std::string& text) override;
  void post_clipboard_text(std::string text, std::string feedback) override;
  void show_archive_path(const std::string& path) override;
  RecordingChoices recording_choices() const override;
  void show_recording_phase(RecordingPhase phase) override;
  void show_log_timeline(std::shared_ptr<const LogTimeline> timeline) override;
  void extend_log_lines(const ShownLogLines& lines, std::size_t total_lines, const std::string& keyword) override;
  void show_log_preview(const ShownLogLines& lines, const std::string& keyword) override;

 private:
  SummaryTab* summary() const;
  // Only `post` runs off the user interface thread; the others run in posted callbacks or
  // handlers, which Qt runs only while the window exists.
  std::mutex mutex_;
  SorrelSupportToolView* window_;
};

}  // namespace sorrel
