#pragma once

#include "diagnostics/records.h"

namespace sorrel {

// The probes a collection run calls, in its order. DiagnosticsCollector is the real one.
class DiagnosticsCollectorInterface {
 public:
  virtual ~DiagnosticsCollectorInterface() = default;
  virtual Value get_sorrel_info() const = 0;
  virtual Value get_system_info() const = 0;
  virtual Value get_time_sync_info() const = 0;
  virtual Value get_security_info() const = 0;
  virtual Value get_bluetooth_info() const = 0;
  virtual Value get_registry_info() const = 0;
  virtual Value analyze_credential_providers() const = 0;
  virtual Value get_network_info() const = 0;
  virtual Value check_sorrel_connectivity() const = 0;
  virtual Value get_policy_info() const = 0;
  virtual Value get_tls_info() const = 0;
};

}  // namespace sorrel
