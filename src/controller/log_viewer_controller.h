#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controller/controller_context.h"
#include "controller/log_viewer_view.h"
#include "controller/ui_poster.h"
#include "logs/local_date_time.h"
#include "logs/log_filter.h"
#include "logs/log_index.h"
#include "report/bundle.h"

namespace sorrel {

// The Log Viewer page's state and logic: loading, the history of files, filtering, export and copy
// (log_viewer_controller.cpp), moving through the shown lines (log_navigation_controller.cpp) and
// following the loaded file (log_follow_controller.cpp). Everything but `post_...` runs on the user
// interface thread; workers hold the controller weakly and drop their results once it is gone.
class LogViewerController : public std::enable_shared_from_this<LogViewerController> {
 public:
  struct LogHistoryEntry {
    std::string path;  // the file, or the bundle that holds the entry
    std::string name;
    std::optional<std::uint64_t> entry;  // the bundle's entry, for a log read from a bundle
  };
  // The most of one bundle entry the viewer takes, counted as it inflates.
  static constexpr std::size_t BUNDLE_LOG_BUDGET = std::size_t{256} << 20;

  LogViewerController(std::shared_ptr<ControllerContext> context, std::shared_ptr<UiPoster> poster,
                      std::shared_ptr<LogViewerView> view);

  // --- files and filters ---
  void browse_log_file();
  void load_current_sorrel_log();
  void add_and_load_log(const std::string& path);
  void on_log_file_selected(const std::string& choice);
  // Opens the support bundle at `path` read-only and adds its logs as below; a bundle that cannot
  // be read is named in one feedback message and changes nothing. False then. The window chooses
  // the file (log_bundle_controller.cpp).
  bool open_bundle(const std::string& path);
  // The bundle at `path`, or nothing after naming the problem as above.
  std::optional<report::Bundle> read_bundle(const std::string& path);
  // "Cannot open the bundle '<name>': <why>" in the feedback band.
  void report_bundle_problem(const std::string& path, const std::string& why);
  // Adds the text entries of the bundle at `path` to the history as "<entry> (<bundle name>)" and
  // loads its "Sorrel.Log" (else its first text entry). The bundle is read, never extracted.
  void add_bundle_logs(const std::string& path, const report::Bundle& bundle);
  // Puts files of an earlier session into the history, without loading any; missing ones are left out.
  void remember_logs(const std::vector<std::string>& paths);
  void apply_log_filters();
  void clear_log_filters();
  void export_filtered_log();
  void copy_filtered_to_clipboard();

  // --- moving through the shown lines ---
  // Moves the marker to the next / previous Error line (and Warning line when that box is ticked)
  // among the shown lines, coming round at the ends with a note.
  void next_problem();
  void previous_problem();
  // Moves the marker to the first shown line at or after the date-time in the go-to entry.
  void go_to_time();

  // --- following the loaded log ---
  // While on, `check_followed_log` reads what was appended to the loaded file; off stops it all.
  void set_log_follow(bool on);
  bool log_follow() const { return log_follow_; }
  // One look at the followed file on a worker (the view calls it now and then); a look while the
  // previous one or a load is still running is skipped.
  void check_followed_log();

  const std::vector<LogHistoryEntry>& log_history() const { return log_history_; }
  // Null until a file is loaded / until a filtering.
  const std::shared_ptr<const LogIndex>& log_all_lines() const { return log_all_lines_; }
  const std::shared_ptr<const LogSelection>& log_filtered_lines() const { return log_filtered_lines_; }
  // The file the loaded lines came from; empty before the first load.
  const std::string& log_loaded_path() const { return log_loaded_path_; }

 private:
  void start_log_load(const LogHistoryEntry& source);
  // The history's entry of `path` (and of its bundle entry), added to the history when new.
  const LogHistoryEntry& history_entry(const std::string& path, std::optional<std::uint64_t> entry = std::nullopt,
                                       const std::string& entry_name = {});
  void show_choices(const std::string& shown);
  // Give the view the lines to show, remembering them for the steps and jumps.
  void render(const ShownLogLines& lines, std::size_t total_lines, const std::string& keyword);
  void render_preview(const ShownLogLines& lines, const std::string& keyword);
  void step_problem(bool forward);
  // Any thread: the timeline of `lines`, posted unless a newer filtering came first.
  void post_timeline(const ShownLogLines& lines, std::uint64_t filter_generation,
                     const std::shared_ptr<std::atomic<bool>>& cancel) const;
  void show_follow_step(std::shared_ptr<const LogIndex> index, std::shared_ptr<const LogSelection> selection,
                        std::uint64_t filter_generation);

  std::shared_ptr<ControllerContext> context_;
  std::shared_ptr<UiPoster> poster_;
  std::shared_ptr<LogViewerView> view_;

  std::vector<LogHistoryEntry> log_history_;
  std::shared_ptr<const LogIndex> log_all_lines_;
  std::shared_ptr<const LogSelection> log_filtered_lines_;
  ShownLogLines shown_;  // the lines in the text area now
  std::string log_loaded_path_;
  std::string log_loaded_name_;
  bool log_loaded_from_bundle_ = false;
  LogFilterSettings log_applied_filters_;  // the settings of the last filtering
  std::uint64_t log_load_generation_ = 0;
  bool log_load_running_ = false;
  std::uint64_t log_filter_generation_ = 0;
  std::uint64_t log_filter_shown_ = 0;  // the filtering whose lines are on screen
  bool log_follow_ = false;
  bool log_follow_busy_ = false;
  bool log_follow_missing_said_ = false;
  std::shared_ptr<std::atomic<bool>> log_load_cancel_;
  std::shared_ptr<std::atomic<bool>> log_filter_cancel_;
};

}  // namespace sorrel
