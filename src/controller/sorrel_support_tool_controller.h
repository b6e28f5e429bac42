#pragma once

#include <memory>
#include <string>

#include "common/clock.h"
#include "controller/collected_data_store.h"
#include "controller/view.h"
#include "diagnostics/diagnostics_collector.h"
#include "diagnostics/tool_paths.h"
#include "logs/log_gathering.h"
#include "platform/host.h"
#include "report/report_output.h"

namespace sorrel {

// What the controller works with. `make_services` wires the real ones; tests swap single parts.
struct ControllerServices {
  platform::Host host;
  ToolPaths tools;
  std::shared_ptr<const DiagnosticsCollector> collector;
  std::shared_ptr<const DiagnosticsProbes> probes;  // the collector, unless a test replaces it
  std::shared_ptr<const LogGathering> gatherer;
  std::shared_ptr<const ReportOutput> writer;
  Clock clock = system_clock();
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
  // The worker's body.
  void collect_diagnostics(const CollectionParams& params);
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

  // --- Collect tab (browse_output.cpp), user interface thread ---
  void browse_output();

  CollectedDataStore collected_data;

 private:
  std::shared_ptr<View> view_;
  ControllerServices services_;
};

}  // namespace sorrel
