#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "controller/view.h"

namespace sorrel::testing {

// A view that records what the controller did to it. Posted callbacks wait in a queue until
// the test drains them on its own thread, which plays the user interface thread.
class RecordingView : public View {
 public:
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
  void set_bt_action_status(const std::string& text) override;
  void set_conn_action_status(const std::string& text) override;
  std::string loglevel_choice() const override { return loglevel_var; }
  void set_loglevel_choice(const std::string& text) override;
  void set_loglevel_status(const std::string& text) override;
  void set_output_path(const std::string& path) override;
  std::optional<std::string> choose_folder(const std::string& start_folder) override;

  // Runs posted callbacks until `done` holds after one of them (or the queue stays empty 30 s).
  bool drain_until(const std::function<bool()>& done);
  // Runs posted callbacks until the collect button has been enabled again.
  bool drain_until_collect_enabled();

  CollectionParams options;
  std::vector<Status> statuses;
  std::vector<std::string> lines;
  std::vector<std::string> calls;  // every other operation, by name, in order
  bool collect_enabled = true;
  bool summary_button_visible = false;
  bool results_visible = false;
  std::string loglevel_var = "Debug";
  std::string loglevel_status = "Checking...";
  // What the folder chooser answers, and where it was opened.
  std::optional<std::string> folder_answer;
  std::vector<std::string> folder_dialog_starts;

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> queue_;
};

}  // namespace sorrel::testing
