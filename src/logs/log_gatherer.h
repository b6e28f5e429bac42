#pragma once

#include "diagnostics/tool_paths.h"
#include "logs/log_gathering.h"
#include "platform/host.h"

namespace sorrel {

// Merges the product's recent log lines into "Sorrel.Log" and exports the event logs.
class LogGatherer : public LogGathering {
 public:
  LogGatherer(platform::Host host, ToolPaths tools);

  bool copy_sorrel_logs(const std::string& run_folder, const CollectionParams& params,
                        const LineSink& log) const override;
  std::pair<bool, bool> export_event_logs(const std::string& run_folder, const CollectionParams& params,
                                          const LineSink& log) const override;

 private:
  platform::Host host_;
  ToolPaths tools_;
};

}  // namespace sorrel
