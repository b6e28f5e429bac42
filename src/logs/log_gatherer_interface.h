#pragma once

#include <functional>
#include <string>
#include <utility>

#include "diagnostics/records.h"

namespace sorrel {

// Receives the result lines a gathering step writes (the controller's _log).
using LineSink = std::function<void(const std::string&)>;

// The run's product-log copy and event-log export; LogGatherer is the real one.
class LogGathererInterface {
 public:
  virtual ~LogGathererInterface() = default;
  // True when at least one product log file was read through without a failure.
  virtual bool copy_sorrel_logs(const std::string& run_folder, const CollectionParams& params,
                                const LineSink& log) const = 0;
  // (application exported, security exported); a log not asked for counts as not exported.
  virtual std::pair<bool, bool> export_event_logs(const std::string& run_folder, const CollectionParams& params,
                                                  const LineSink& log) const = 0;
};

}  // namespace sorrel
