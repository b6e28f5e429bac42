#include <stdexcept>

#include "diagnostics/diagnostics_collector.h"

namespace sorrel {

// Not built yet: a run that reaches these fails loudly instead of reporting made-up data.
Value DiagnosticsCollector::get_sorrel_info() const { throw std::logic_error("get_sorrel_info is not implemented yet"); }

Value DiagnosticsCollector::get_registry_info() const { throw std::logic_error("get_registry_info is not implemented yet"); }

Value DiagnosticsCollector::get_policy_info() const { throw std::logic_error("get_policy_info is not implemented yet"); }

Value DiagnosticsCollector::get_tls_info() const { throw std::logic_error("get_tls_info is not implemented yet"); }

}  // namespace sorrel
