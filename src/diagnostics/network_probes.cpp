#include <stdexcept>

#include "diagnostics/diagnostics_collector.h"

namespace sorrel {

// Not built yet: a run that reaches these fails loudly instead of reporting made-up data.
Value DiagnosticsCollector::get_network_info() const { throw std::logic_error("get_network_info is not implemented yet"); }

Value DiagnosticsCollector::check_sorrel_connectivity() const { throw std::logic_error("check_sorrel_connectivity is not implemented yet"); }

Value DiagnosticsCollector::get_proxy_info() const { throw std::logic_error("get_proxy_info is not implemented yet"); }

std::optional<std::string> DiagnosticsCollector::_get_console_user_sid() const { throw std::logic_error("optional<std is not implemented yet"); }

std::optional<std::string> DiagnosticsCollector::_get_winhttp_proxy() const { throw std::logic_error("optional<std is not implemented yet"); }

}  // namespace sorrel
