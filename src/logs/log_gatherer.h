/*
 * Binds the platform host, tool paths, clock and copy settings once, so that a caller holding the
 * interface passes just what differs between runs.
 */
#pragma once

#include "common/clock.h"
#include "diagnostics/tool_paths.h"
#include "logs/log_copy.h"
#include "logs/log_gatherer_interface.h"
#include "platform/host.h"

namespace sorrel {

// Merges the product's recent log lines into "Sorrel.Log" and exports the event logs.
class LogGatherer : public LogGathererInterface {
 public:
  LogGatherer(platform::Host host, ToolPaths tools, Clock clock = system_clock(), LogCopySettings copy_settings = {});

  LogCopyResult copy_sorrel_logs(const std::string& run_folder, const CollectionParams& params,
                                 const LineSink& log) const override;
  std::pair<bool, bool> export_event_logs(const std::string& run_folder, const CollectionParams& params,
                                          const LineSink& log) const override;

 private:
  // The copy dereferences `facts` and the export dereferences `commands`, so both must be set
  // before the respective call.
  platform::Host host_;
  ToolPaths tools_;
  Clock clock_;
  LogCopySettings copy_settings_;
};

}  // namespace sorrel
