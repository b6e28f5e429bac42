#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "controller/sorrel_support_tool_controller.h"

namespace sorrel::testing {

// A view of every feature that records what the controllers did to it. Posted callbacks wait in a
// queue until the test drains them on its own thread, which plays the user interface thread.
class RecordingView : public UiPoster,
                      public CollectView,
                      public SummaryView,
                      public LogViewerView,
                      public std::enable_shared_from_this<RecordingView> {
 public:
  RecordingView();
  ~RecordingView() override;
  RecordingView(const RecordingView&) = delete;
  RecordingView& operator=(const RecordingView&) = delete;

  // This one view as every port and the poster.
  ViewPorts ports() {
    const auto self = shared_from_this();
    return {self, self, self, self};
  }

  struct Status {
    std::string text;
    double fraction;
  };

  void post(std::function<void()> callback) override;
  void update_status(const std::string& text, double fraction) override;
  void log_result(const std::string& text) override;
  void show_view_summary_button() override;
  void set_collect_button_enabled(bool enabled) override;
  void hide_view_summary_button() override;
  void show_results_area() override;
  void clear_results() override;
  CollectionParams collection_options() const override { return options; }
  void ensure_summary_tab() override;
  void add_summary_tab() override;
  void set_bt_action_status(const std::string& text) override;
  void set_conn_action_status(const std::string& text) override;
  // The Summary drawings are recorded as "render <section>" ("render network_info tls" when TLS is
  // chosen), or "show_summary_placeholder", with the record they were given.
  void show_summary_placeholder() override;
  void render_section(const std::string& section_id, const Value& data, const SummaryContext& context) override;
  std::optional<ProductLogLevel> loglevel_choice() const override { return loglevel_var; }
  void set_loglevel_choice(ProductLogLevel level) override { loglevel_var = level; }
  void set_loglevel_status(const std::string& text) override;
  void set_output_path(const std::string& path) override;
  std::optional<std::string> choose_folder(const std::string& start_folder) override;

  // --- Log Viewer tab: records what was shown; dialogs answer from the fields below ---
  Controls controls() const override { return log_controls; }
  void set_log_file_choices(const std::vector<std::string>& names, const std::string& shown) override {
    log_choices = names;
    log_choice_shown = shown;
  }
  void render_log_lines(const ShownLogLines& lines, std::size_t total_lines, const std::string& keyword) override;
  void extend_log_lines(const ShownLogLines& lines, std::size_t total_lines) override {
    render_log_lines(lines, total_lines, "");
  }
  void show_log_preview(const ShownLogLines&, const std::string&) override {}
  void update_level_summary(const std::array<std::uint64_t, LOG_LEVEL_COUNT>& counts) override { log_counts = counts; }
  void reset_log_filters() override { log_controls = Controls{}; }
  void show_log_text(const std::string& text) override { log_text = text; }
  void append_log_text(const std::string& text) override { log_text += text; }
  void show_log_progress(const std::string&, double) override {}
  std::optional<std::string> choose_log_file(const std::string& start_folder) override {
    dialog_start_folder = start_folder;
    return next_log_file;
  }
  std::optional<std::string> choose_export_file(const std::string& initial_name) override {
    dialog_initial_name = initial_name;
    return next_export_file;
  }
  void post_clipboard_text(std::string text, std::string feedback) override {
    post([this, text = std::move(text), feedback = std::move(feedback)] {
      clipboard = text;
      show_log_feedback(feedback);
    });
  }
  void show_log_feedback(const std::string& text) override { log_feedback.push_back(text); }
  void go_to_row(std::size_t row) override { log_controls.marked_row = row; }
  void mark_goto_entry(bool valid) override { goto_valid = valid; }
  void show_follow(bool on) override { following_shown = on; }
  void show_archive_path(const std::string& path) override { archive_shown = path; }

  // Runs posted callbacks until `done` holds after one of them (or the queue stays empty 30 s).
  bool drain_until(const std::function<bool()>& done);
  void show_log_timeline(std::shared_ptr<const LogTimeline> /*timeline*/) override { ++timelines_shown; }
  // Moves the callbacks still queued into `into` (to be destroyed outside the view's lock).
  void drop_pending(std::vector<std::function<void()>>& into);
  // Runs the callbacks queued now and those they post, without waiting for more.
  void drain();
  // Runs posted callbacks until the collect button has been enabled again.
  bool drain_until_collect_enabled();

  CollectionParams options;
  std::vector<Status> statuses;
  std::vector<std::string> lines;
  std::vector<std::string> calls;  // every other operation, by name, in order
  std::vector<Value> drawn;        // the record of each render_ call, in order
  bool collect_enabled = true;
  bool summary_button_visible = false;
  bool results_visible = false;
  std::optional<ProductLogLevel> loglevel_var = ProductLogLevel::debug;
  std::string loglevel_status = "Checking...";
  // What the folder chooser answers, and where it was opened.
  std::optional<std::string> folder_answer;
  std::vector<std::string> folder_dialog_starts;

  Controls log_controls;
  bool goto_valid = true;
  bool following_shown = false;
  std::vector<std::string> log_choices;
  std::string log_choice_shown;
  std::vector<std::string> shown_lines;  // raw lines of the last rendering
  std::string log_text;                  // the text area: rendered lines, or what replaced them
  std::string log_line_count = "No log loaded";
  int timelines_shown = 0;
  std::array<std::uint64_t, LOG_LEVEL_COUNT> log_counts{};
  std::optional<std::string> next_log_file;
  std::optional<std::string> next_export_file;
  std::string dialog_start_folder;
  std::string dialog_initial_name;
  std::optional<std::string> clipboard;
  std::vector<std::string> log_feedback;
  std::string archive_shown;

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> queue_;
};

}  // namespace sorrel::testing
