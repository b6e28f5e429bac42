#pragma once

#include <mutex>

#include "controller/view.h"

namespace sorrel {

class SorrelSupportToolView;

// The controller's View on the Qt window. It outlives the window when workers still hold it:
// from then on posts are dropped, and no posted callback reaches the freed window.
class WindowView : public View {
 public:
  explicit WindowView(SorrelSupportToolView* window) : window_(window) {}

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
  std::string loglevel_choice() const override;
  void set_loglevel_choice(const std::string& text) override;
  void set_loglevel_status(const std::string& text) override;
  void set_output_path(const std::string& path) override;
  std::optional<std::string> choose_folder(const std::string& start_folder) override;

 private:
  // Only `post` runs off the user interface thread; the others run in posted callbacks or
  // handlers, which Qt runs only while the window exists.
  std::mutex mutex_;
  SorrelSupportToolView* window_;
};

}  // namespace sorrel
