/*
 * Stores the host handle, tool paths and registry key paths that the probes read from.
 */
#include "diagnostics/diagnostics_collector.h"

#include <utility>

#include "diagnostics/registry_values.h"

namespace sorrel {

// The clock is not a parameter: it stays the system clock unless set_clock replaces it.
DiagnosticsCollector::DiagnosticsCollector(platform::Host host, ToolPaths tools, std::string local_reg,
                                           std::string gpo_reg, std::string cred_prov, std::string cred_filter)
    : host_(std::move(host)),
      tools_(std::move(tools)),
      local_reg_(std::move(local_reg)),
      gpo_reg_(std::move(gpo_reg)),
      cred_prov_(std::move(cred_prov)),
      cred_filter_(std::move(cred_filter)) {}

// The sorrel:: prefix picks the free function; without it this member would call itself.
std::string DiagnosticsCollector::get_reg_type_name(std::int64_t reg_type) {
  return sorrel::get_reg_type_name(reg_type);
}

}  // namespace sorrel
