#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/clock.h"
#include "controller/collected_data_store.h"
#include "controller/collection_outcome.h"
#include "controller/view.h"
#include "diagnostics/diagnostics_collector.h"
#include "diagnostics/tool_paths.h"
#include "logs/log_filter.h"
#include "logs/log_gatherer_interface.h"
#include "logs/log_index.h"
#include "platform/host.h"
#include "report/report_writer_interface.h"

namespace sorrel {

// What the controller works with. `make_services` wires the real ones; tests swap single parts.
struct ControllerServices {
  platform::Host host;
  ToolPaths tools;
  std::shared_ptr<const DiagnosticsCollector> collector;
  std::shared_ptr<const DiagnosticsCollectorInterface> probes;  // the collector, unless a test replaces it
  std::shared_ptr<const LogGathererInterface> gatherer;
  std::shared_ptr<const ReportWriterInterface> writer;
  Clock clock = system_clock();
  // A collection's probes and event-log exports run side by side, at most four commands at once;
  // false: every step one after another. What the user and the files see is the same either way.
  bool side_by_side = true;
};

ControllerServices make_services(platform::Host host, ToolPaths tools, Clock clock = system_clock());

// Owns the shared state and runs the collection, log gathering, log level, repair and viewer
// operations. Workers hold the controller by shared_ptr, so it outlives them.
class SorrelSupportToolController : public std::enable_shared_from_this<SorrelSupportToolController> {
 public:
  SorrelSupportToolController(std::shared_ptr<View> view, ControllerServices services);

  View& view() const { return *view_; }
  const ControllerServices& services() const { return services_; }

  // --- collection run (collection_run.cpp) ---
  // User interface thread: resets the results and starts one detached worker.
  void start_collection();
  // The same run on the calling thread, for a caller that must not end while a worker still runs.
  CollectionOutcome run_collection();
  // The worker's body; what it shows the user is posted, what it produced is returned.
  CollectionOutcome collect_diagnostics(const CollectionParams& params);
  // User interface thread: what starting a run does to the view, then the options it holds. A
  // recorded reproduction keeps its result lines above the run's.
  CollectionParams prepare_collection(bool clear_results = true);
  // Any thread: the running collection stops before its next step and removes its run folder.
  void stop_collection() { collection_stop_ = true; }
  // Post a result line / a status to the user interface thread; callable from any thread
  // (sorrel_support_tool_controller.cpp).
  void _log(const std::string& text) const;
  void _status(const std::string& text, double fraction) const;

  // --- log level and product log (log_level.cpp), user interface thread ---
  // Shows the product's log level and selects the matching radio button.
  void refresh_loglevel_status();
  // Writes the level of the chosen radio button.
  void set_log_level();
  // Sets the product log aside under a dated name and leaves an empty one in its place.
  void rename_log();
  // Writes the level word ("info", "debug" or "trace") as the radio buttons do, with the same
  // result line and refresh; false when the registry refused it.
  bool write_log_level(const std::string& word);

  // --- Collect tab (browse_output.cpp), user interface thread ---
  void browse_output();

  // --- Summary tab (summary_navigation.cpp), user interface thread ---
  // Opens the Summary page (adding it on first use) and draws the Overview.
  void show_summary_tab();
  // Each draws its section from a copy of `collected_data`, or the placeholder while it is empty.
  void show_overview_section();
  void show_registry_section();
  void show_network_section();
  void show_cred_providers_section();
  void show_policy_section();

  // --- repair actions (troubleshooting.cpp) ---
  // User interface thread: each starts one detached worker and returns.
  void restart_bt_service();
  void recheck_bt_status();
  void recheck_connectivity();
  // The workers' bodies.
  void _restart_bt_service_thread();
  void _recheck_bt_status_thread();
  void _recheck_connectivity_thread();
  // The verdict on a Bluetooth section; without one, probes afresh on the calling thread.
  std::string _verify_bt_status(const std::optional<Value>& bluetooth = std::nullopt) const;

  CollectedDataStore collected_data;

  // --- log viewer (log_viewer_controller.cpp), user interface thread ---
  struct LogHistoryEntry {
    std::string path;
    std::string name;
  };
  void browse_log_file();
  void load_current_sorrel_log();
  void add_and_load_log(const std::string& path);
  void on_log_file_selected(const std::string& choice);
  // Puts files of an earlier session into the history, without loading any; missing ones are left out.
  void remember_logs(const std::vector<std::string>& paths);
  void apply_log_filters();
  void clear_log_filters();
  void export_filtered_log();
  void copy_filtered_to_clipboard();

  // --- following the loaded log (log_follow_controller.cpp), user interface thread ---
  // While on, `check_followed_log` reads what was appended to the loaded file; off stops it all.
  void set_log_follow(bool on);
  bool log_follow() const { return log_follow_; }
  // The file the loaded lines came from; empty before the first load.
  const std::string& log_loaded_path() const { return log_loaded_path_; }
  // One look at the followed file on a worker (the view's watcher and timer call it); a look
  // while the previous one or a load is still running is skipped.
  void check_followed_log();

  std::vector<LogHistoryEntry> log_history;
  std::shared_ptr<const LogIndex> log_all_lines;           // null until a file is loaded
  std::shared_ptr<const LogSelection> log_filtered_lines;  // null until a filtering
  // The one way the controller starts work off the user interface thread: the collection run, the
  // repairs and re-checks, and the viewer's loading, filtering, export and copy. Empty: each work on
  // a detached thread of its own. Tests run the work inline or hold it for later.
  std::function<void(std::function<void()>)> worker_starter;
  // Starts `work` through `worker_starter`. Each work catches its own failures and reports them.
  void start_worker(std::function<void()> work) const;

 private:
  void _start_log_load(const std::string& path, const std::string& name);
  // The history's name of `path`, added to the history when new.
  std::string _history_entry(const std::string& path);
  // The failure path of a run: the outcome, the step, the "ERROR:" line and the "Error:" status.
  void fail_run(CollectionOutcome& outcome, StepRecorder& steps, const std::string& text,
                const std::function<void(const std::string&)>& say) const;
  // The lines of `index` that pass the filters in force, and the timeline of them, posted.
  void _post_timeline(const ShownLogLines& lines, std::uint64_t filter_generation,
                      const std::shared_ptr<std::atomic<bool>>& cancel) const;
  void _show_follow_step(std::shared_ptr<const LogIndex> index, std::shared_ptr<const LogSelection> selection,
                         std::uint64_t filter_generation);
  std::uint64_t log_load_generation_ = 0;
  bool log_load_running_ = false;
  std::uint64_t log_filter_shown_ = 0;  // the filtering whose lines are on screen
  std::string log_loaded_path_;         // the file `log_all_lines` came from
  std::string log_loaded_name_;
  LogFilterSettings log_applied_filters_;  // the settings of the last filtering
  bool log_follow_ = false;
  bool log_follow_busy_ = false;
  bool log_follow_missing_said_ = false;
  std::uint64_t log_filter_generation_ = 0;
  std::atomic<bool> collection_stop_{false};
  std::shared_ptr<std::atomic<bool>> log_load_cancel_;
  std::shared_ptr<std::atomic<bool>> log_filter_cancel_;

  std::shared_ptr<View> view_;
  ControllerServices services_;
};

}  // namespace sorrel
