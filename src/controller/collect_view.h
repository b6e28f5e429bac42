#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "controller/collection_outcome.h"
#include "controller/log_level.h"
#include "diagnostics/records.h"

namespace sorrel {

// What the collection, the log level and the recording need of their page. The Collect tab
// implements it, the headless collector implements it on a terminal, tests with a recorder. Called
// on the user interface thread only. A view without results box, summary button, level controls
// or folder chooser keeps the defaults.
class CollectView {
 public:
  virtual ~CollectView() = default;

  virtual void update_status(const std::string& text, double fraction) = 0;
  // Appends one line to the results box with the time-of-day prefix.
  virtual void log_result(const std::string& text) = 0;
  // Off from the start of a run until its last posted callback.
  virtual void set_collect_button_enabled(bool enabled) = 0;
  // The seven options as the widgets hold them now.
  virtual CollectionParams collection_options() const = 0;

  virtual void show_view_summary_button() {}
  virtual void hide_view_summary_button() {}
  virtual void show_results_area() {}
  virtual void clear_results() {}
  // The archive a finished collection wrote.
  virtual void show_archive_path(const std::string& /*path*/) {}
  // What a collection run produced (status, archive, error, steps), posted after its last status and
  // line, before the button is enabled again.
  virtual void collection_finished(const CollectionOutcome& /*outcome*/) {}

  // The chosen log-level radio button; nullopt when none is.
  virtual std::optional<ProductLogLevel> loglevel_choice() const { return std::nullopt; }
  // Selects the matching radio button without reporting it as the user's pick.
  virtual void set_loglevel_choice(ProductLogLevel /*level*/) {}
  virtual void set_loglevel_status(const std::string& /*text*/) {}
  virtual void set_output_path(const std::string& /*path*/) {}
  // The system's folder chooser opened at `start_folder`; nullopt when the user cancels.
  virtual std::optional<std::string> choose_folder(const std::string& /*start_folder*/) { return std::nullopt; }

  // Recording a reproduction.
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
