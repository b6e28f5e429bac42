#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "controller/collection_outcome.h"
#include "diagnostics/records.h"
#include "logs/log_timeline.h"
#include "logs/log_view_texts.h"

namespace sorrel {

class DiagnosticsCollector;

// What the controller needs of the window. The Qt window implements it, the headless collector
// implements it on a terminal, tests implement it with a recorder. Every operation except
// `post` is called on the user interface thread only.
class View {
 public:
  virtual ~View() = default;

  // Runs `callback` on the user interface thread; callable from any thread. Callbacks run one at
  // a time in posting order.
  virtual void post(std::function<void()> callback) = 0;

  // --- main window ---
  virtual void update_status(const std::string& text, double fraction) = 0;
  // Appends one line to the results box with the time-of-day prefix.
  virtual void log_result(const std::string& text) = 0;
  virtual void show_view_summary_button() = 0;
  // What a collection run produced (status, archive, error, steps), posted after its last status and
  // line; a window that offers more after a run (open the folder, say) reads it here.
  virtual void collection_finished(const CollectionOutcome& /*outcome*/) {}

  // --- Collect tab ---
  virtual void set_collect_button_enabled(bool enabled) = 0;
  virtual void hide_view_summary_button() = 0;
  virtual void show_results_area() = 0;
  virtual void clear_results() = 0;
  // The seven options as the widgets hold them now.
  virtual CollectionParams collection_options() const = 0;

  // --- main window: Summary page and its action status lines ---
  // Adds the Summary page on first use, then switches to it.
  virtual void ensure_summary_tab() = 0;
  // Hand the text to the Summary page's status lines; nothing happens before that page exists.
  virtual void set_bt_action_status(const std::string& text) = 0;
  virtual void set_conn_action_status(const std::string& text) = 0;

  // --- Summary page: drawing one section from a copy of the record ---
  virtual void show_summary_placeholder() = 0;
  virtual void render_overview(const Value& data, const DiagnosticsCollector& collector) = 0;
  virtual void render_registry(const Value& data, const DiagnosticsCollector& collector) = 0;
  virtual void render_network(const Value& data, bool export_tls) = 0;
  virtual void render_cred_providers(const Value& data) = 0;
  virtual void render_policy(const Value& data) = 0;

  // --- Collect tab: log level and output folder ---
  // The text of the chosen log-level radio button ("Info", "Debug" or "Trace").
  virtual std::string loglevel_choice() const = 0;
  // Selects the matching radio button without reporting it as the user's pick.
  virtual void set_loglevel_choice(const std::string& text) = 0;
  virtual void set_loglevel_status(const std::string& text) = 0;
  virtual void set_output_path(const std::string& path) = 0;
  // The system's folder chooser opened at `start_folder`; nullopt when the user cancels.
  virtual std::optional<std::string> choose_folder(const std::string& start_folder) = 0;

  // --- Log Viewer tab ---
  // The filter controls as the widgets hold them now (an entry showing its placeholder is empty).
  struct LogFilterControls {
    std::array<bool, LOG_LEVEL_COUNT> levels{true, true, true, true, true, true};  // LogLevel order
    std::string from_text;
    std::string to_text;
    std::string keyword_text;
  };
  virtual LogFilterControls log_filter_controls() const = 0;
  // The drop-down's choices and the name it shows, without reporting it as the user's pick.
  virtual void set_log_file_choices(const std::vector<std::string>& names, const std::string& shown) = 0;
  virtual void render_log_lines(const ShownLogLines& lines, std::size_t total_lines, const std::string& keyword) = 0;
  virtual void update_level_summary(const std::array<std::uint64_t, LOG_LEVEL_COUNT>& counts) = 0;
  virtual void reset_log_filters() = 0;
  // Replaces the text area's content with `text` / appends `text` at its end.
  virtual void show_log_text(const std::string& text) = 0;
  virtual void append_log_text(const std::string& text) = 0;
  // Loading progress of `name`, 0 to 1.
  virtual void show_log_progress(const std::string& name, double fraction) = 0;
  // The system's file dialogs; nullopt when the user cancels.
  virtual std::optional<std::string> choose_log_file(const std::string& start_folder) = 0;
  virtual std::optional<std::string> choose_export_file(const std::string& initial_name) = 0;
  virtual void set_clipboard_text(const std::string& text) = 0;

  // --- additions beside the core operations; views that do not show them keep these defaults ---
  // What an export or copy did ("Exported 1,204 lines to …", "Copied 1,204 lines").
  virtual void show_log_feedback(const std::string& /*text*/) {}
  // Any thread: puts `text` on the clipboard and shows `feedback`, both on the user interface
  // thread. A view may prepare the text on the calling thread so that the window does not wait.
  virtual void post_clipboard_text(std::string text, std::string feedback) {
    post([this, text = std::move(text), feedback = std::move(feedback)] {
      set_clipboard_text(text);
      show_log_feedback(feedback);
    });
  }
  // The shown lines over time, after each filtering and each growth of a followed log.
  virtual void show_log_timeline(std::shared_ptr<const LogTimeline> /*timeline*/) {}
  // A followed log grew: the shown lines with the new ones at their end; the view keeps its place
  // (and stays at the bottom when it was there).
  virtual void extend_log_lines(const ShownLogLines& lines, std::size_t total_lines, const std::string& keyword) {
    render_log_lines(lines, total_lines, keyword);
  }
  // The first lines of a large file while the rest is still being read; the full rendering follows.
  virtual void show_log_preview(const ShownLogLines& /*lines*/, const std::string& /*keyword*/) {}
  // The archive a finished collection wrote.
  virtual void show_archive_path(const std::string& /*path*/) {}

  // --- recording a reproduction, beside the collection; views without it keep these defaults ---
  struct RecordingChoices {
    bool network_trace = false;
    std::chrono::seconds time_limit{15 * 60};
  };
  // idle: "Record Reproduction" can be pressed; starting: level and trace are being set up;
  // recording: "Stop and Collect" can be pressed; stopping: the level is put back, the trace
  // stopped and the collection runs.
  enum class RecordingPhase { idle, starting, recording, stopping };
  virtual RecordingChoices recording_choices() const { return {}; }
  virtual void show_recording_phase(RecordingPhase /*phase*/) {}
};

}  // namespace sorrel
