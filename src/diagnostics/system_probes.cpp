#include <stdexcept>

#include "diagnostics/diagnostics_collector.h"

namespace sorrel {

// Not built yet: a run that reaches these fails loudly instead of reporting made-up data.
Value DiagnosticsCollector::get_system_info() const { throw std::logic_error("get_system_info is not implemented yet"); }

Value DiagnosticsCollector::get_time_sync_info() const { throw std::logic_error("get_time_sync_info is not implemented yet"); }

Value DiagnosticsCollector::get_security_info() const { throw std::logic_error("get_security_info is not implemented yet"); }

std::string DiagnosticsCollector::get_time_source() const { throw std::logic_error("string DiagnosticsCollector is not implemented yet"); }

}  // namespace sorrel
