#pragma once

#include <string>

#include "diagnostics/records.h"

namespace sorrel {

class DiagnosticsCollector;

// The probes a collection run calls, one section at a time. DiagnosticsCollector is the real one;
// a stand-in answers by the section's key alone, so a new probe needs no stand-in changed.
class DiagnosticsCollectorInterface {
 public:
  // One of the collector's probe operations, such as get_system_info, as a plain function.
  using Probe = Value (*)(const DiagnosticsCollector&);

  virtual ~DiagnosticsCollectorInterface() = default;
  // The section `probe` makes; `section` is the key it is stored under ("system_info").
  virtual Value run_probe(const std::string& section, Probe probe) const = 0;
};

}  // namespace sorrel
