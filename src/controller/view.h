#pragma once

#include <functional>
#include <optional>
#include <string>

#include "diagnostics/records.h"

namespace sorrel {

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

  // --- Collect tab: log level and output folder ---
  // The text of the chosen log-level radio button ("Info", "Debug" or "Trace").
  virtual std::string loglevel_choice() const = 0;
  // Selects the matching radio button without reporting it as the user's pick.
  virtual void set_loglevel_choice(const std::string& text) = 0;
  virtual void set_loglevel_status(const std::string& text) = 0;
  virtual void set_output_path(const std::string& path) = 0;
  // The system's folder chooser opened at `start_folder`; nullopt when the user cancels.
  virtual std::optional<std::string> choose_folder(const std::string& start_folder) = 0;
};

}  // namespace sorrel
