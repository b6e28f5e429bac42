#pragma once
// The Windows build's stand-in for tests/support/probe_machine.h, found first on the Windows suite's
// include path: the window's layout tests run under Wine against the computer they run on (the real
// platform layer), not a simulated one, which has no Windows build.

#include <string>

#include "diagnostics/diagnostics_collector.h"
#include "diagnostics/tool_paths.h"
#include "platform/host.h"

namespace sorrel::testing {

class ProbeMachine {
 public:
  explicit ProbeMachine(const std::string& /*base*/) {}
  DiagnosticsCollector collector() {
    platform::Host host = platform::make_host();
    ToolPaths tools = resolve_tool_paths(*host.facts);
    return DiagnosticsCollector(std::move(host), std::move(tools));
  }
};

}  // namespace sorrel::testing
