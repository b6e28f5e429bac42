#pragma once

#include <memory>

#include "controller/sorrel_support_tool_controller.h"
#include "diagnostics/diagnostics_collector_interface.h"
#include "diagnostics/tool_paths.h"

namespace sorrel::testing {

// The probes answer at once: for tests about what happens around a collection, not the probes.
class QuietProbes : public DiagnosticsCollectorInterface {
 public:
  Value get_sorrel_info() const override { return {{"installed", true}, {"version", "4.3.1.207"}}; }
  Value get_system_info() const override { return Value::object(); }
  Value get_time_sync_info() const override { return Value::object(); }
  Value get_security_info() const override { return Value::object(); }
  Value get_bluetooth_info() const override { return Value::object(); }
  Value get_registry_info() const override { return Value::object(); }
  Value analyze_credential_providers() const override { return Value::object(); }
  Value get_network_info() const override { return Value::object(); }
  Value check_sorrel_connectivity() const override { return Value::object(); }
  Value get_policy_info() const override { return Value::object(); }
  Value get_tls_info() const override { return Value::object(); }
};

// The services a start of the tool on `host` makes, but with the quiet probes.
inline ControllerServices quiet_services(const platform::Host& host, Clock clock = system_clock()) {
  ControllerServices services = make_services(host, resolve_tool_paths(*host.facts), std::move(clock));
  services.probes = std::make_shared<QuietProbes>();
  return services;
}

}  // namespace sorrel::testing
