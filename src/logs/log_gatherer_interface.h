#pragma once

#include <functional>
#include <string>
#include <utility>

#include "diagnostics/records.h"

namespace sorrel {

// Receives the result lines a gathering step writes (the controller's _log).
using LineSink = std::function<void(const std::string&)>;

// What the product-log copy did, file by file.
struct LogCopyResult {
  int copied = 0;  // files read through without a failure
  int failed = 0;  // files found but not (or not wholly) copied
  LogCopyResult() = default;
  // For copies that only know whether anything was copied.
  LogCopyResult(bool any_copied) : copied(any_copied ? 1 : 0) {}  // NOLINT(google-explicit-constructor)
  LogCopyResult(int copied_files, int failed_files) : copied(copied_files), failed(failed_files) {}
  explicit operator bool() const { return copied > 0; }
};

// The run's product-log copy and event-log export; LogGatherer is the real one.
class LogGathererInterface {
 public:
  virtual ~LogGathererInterface() = default;
  // True when at least one product log file was read through without a failure; with the count
  // of those that failed.
  virtual LogCopyResult copy_sorrel_logs(const std::string& run_folder, const CollectionParams& params,
                                         const LineSink& log) const = 0;
  // (application exported, security exported); a log not asked for counts as not exported.
  virtual std::pair<bool, bool> export_event_logs(const std::string& run_folder, const CollectionParams& params,
                                                  const LineSink& log) const = 0;
};

}  // namespace sorrel
