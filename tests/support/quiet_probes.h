#pragma once

#include <memory>

#include "controller/sorrel_support_tool_controller.h"
#include "diagnostics/tool_paths.h"
#include "support/collection_fakes.h"

namespace sorrel::testing {

// The probes answer at once: for tests about what happens around a collection, not the probes.
inline std::shared_ptr<FakeProbes> quiet_probes() {
  auto probes = std::make_shared<FakeProbes>();
  probes->answers["sorrel_info"] = {{"installed", true}, {"version", "4.3.1.207"}};
  return probes;
}

// The services a start of the tool on `host` makes, but with the quiet probes.
inline ControllerServices quiet_services(const platform::Host& host, Clock clock = system_clock()) {
  ControllerServices services = make_services(host, resolve_tool_paths(*host.facts), std::move(clock));
  services.probes = quiet_probes();
  return services;
}

}  // namespace sorrel::testing
