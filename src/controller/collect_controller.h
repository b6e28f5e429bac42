#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "controller/collect_view.h"
#include "controller/collection_outcome.h"
#include "controller/controller_context.h"
#include "controller/log_level.h"
#include "controller/ui_poster.h"

namespace sorrel {

// The Collect page's logic: the collection run, the product's log level and log file, the output
// folder. Workers hold it by shared_ptr, so it outlives them.
class CollectController : public std::enable_shared_from_this<CollectController> {
 public:
  CollectController(std::shared_ptr<ControllerContext> context, std::shared_ptr<UiPoster> poster,
                    std::shared_ptr<CollectView> view);

  CollectView& view() const { return *view_; }
  const ControllerServices& services() const { return services_; }
  // Any thread: runs `callback` on the user interface thread.
  void post(std::function<void()> callback) const { poster_->post(std::move(callback)); }
  void start_worker(std::function<void()> work) const { context_->start_worker(std::move(work)); }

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
  // Post a result line / a status to the user interface thread; callable from any thread.
  void _log(const std::string& text) const;
  void _status(const std::string& text, double fraction) const;

  // --- log level and product log (log_level.cpp), user interface thread ---
  // Shows the product's log level and selects the matching radio button.
  void refresh_loglevel_status();
  // Writes the level of the chosen radio button.
  void set_log_level();
  // Sets the product log aside under a dated name and leaves an empty one in its place.
  void rename_log();
  // Writes `level` as the radio buttons do, with the same result line and refresh; false when the
  // registry refused it.
  bool write_log_level(ProductLogLevel level);

  // --- output folder (browse_output.cpp), user interface thread ---
  void browse_output();

 private:
  // The failure path of a run: the outcome, the step, the "ERROR:" line and the "Error:" status.
  void fail_run(CollectionOutcome& outcome, StepRecorder& steps, const std::string& text,
                const std::function<void(const std::string&)>& say) const;

  std::shared_ptr<ControllerContext> context_;
  std::shared_ptr<UiPoster> poster_;
  std::shared_ptr<CollectView> view_;
  const ControllerServices& services_;
  CollectedDataStore& collected_data;
  std::atomic<bool> collection_stop_{false};
};

}  // namespace sorrel
