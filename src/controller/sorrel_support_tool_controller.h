#pragma once

#include <memory>
#include <string>

#include "controller/collect_controller.h"
#include "controller/collect_view.h"
#include "controller/controller_context.h"
#include "controller/log_viewer_controller.h"
#include "controller/log_viewer_view.h"
#include "controller/summary_controller.h"
#include "controller/summary_view.h"
#include "controller/ui_poster.h"

namespace sorrel {

// The window's side of each feature, and the one poster they share. A program without a Summary
// page or a log viewer leaves those ports empty, and has no controller for them.
struct ViewPorts {
  std::shared_ptr<UiPoster> poster;
  std::shared_ptr<CollectView> collect;
  std::shared_ptr<SummaryView> summary;
  std::shared_ptr<LogViewerView> log_viewer;
};

// Owns the shared state (services, `collected_data`, the worker seam) and one controller per
// feature: Collect (collection run, log level, output folder), Summary (sections and repairs) and
// Log Viewer. Workers hold their feature controller by shared_ptr, and with it the shared state.
class SorrelSupportToolController {
 public:
  SorrelSupportToolController(ViewPorts ports, ControllerServices services);

  CollectController& collect() const { return *collect_; }
  // Throw std::logic_error when the program gave no port for the feature.
  SummaryController& summary() const;
  LogViewerController& log_viewer() const;

  // Opens the support bundle at `path` read-only: its logs into the viewer and its reports into the
  // Summary (when the program has one). A bundle that cannot be read is named in the viewer's
  // feedback and changes nothing; false then.
  bool open_bundle(const std::string& path);

  const ControllerServices& services() const { return context_->services; }
  CollectedDataStore& collected_data() const { return context_->collected_data; }
  // Replaces how work starts off the user interface thread (see ControllerContext::worker_starter).
  void set_worker_starter(WorkerStarter starter) { context_->worker_starter = std::move(starter); }

 private:
  std::shared_ptr<ControllerContext> context_;
  std::shared_ptr<CollectController> collect_;
  std::shared_ptr<SummaryController> summary_;
  std::shared_ptr<LogViewerController> log_viewer_;
};

}  // namespace sorrel
