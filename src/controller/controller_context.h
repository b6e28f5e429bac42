#pragma once

#include <functional>
#include <memory>

#include "common/clock.h"
#include "controller/collected_data_store.h"
#include "diagnostics/diagnostics_collector.h"
#include "diagnostics/tool_paths.h"
#include "logs/log_gatherer_interface.h"
#include "platform/host.h"
#include "report/report_writer_interface.h"

namespace sorrel {

// What the controllers work with. `make_services` wires the real ones; tests swap single parts.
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

// Starts work off the user interface thread.
using WorkerStarter = std::function<void(std::function<void()>)>;

// What the feature controllers share. Workers keep it alive through the controller they belong to.
struct ControllerContext {
  explicit ControllerContext(ControllerServices services_) : services(std::move(services_)) {}

  // Starts `work` through `worker_starter`. Each work catches its own failures and reports them.
  void start_worker(std::function<void()> work) const;

  const ControllerServices services;
  CollectedDataStore collected_data;
  // The one way the controllers start work off the user interface thread: the collection run, the
  // repairs and re-checks, and the viewer's loading, filtering, export and copy. Empty: each work on
  // a detached thread of its own. Tests run the work inline or hold it for later.
  WorkerStarter worker_starter;
};

}  // namespace sorrel
