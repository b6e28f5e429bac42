#include <stdexcept>

#include "diagnostics/diagnostics_collector.h"

namespace sorrel {

// Not built yet: a run that reaches these fails loudly instead of reporting made-up data.
Value DiagnosticsCollector::get_sorrel_info() const { throw std::logic_error("get_sorrel_info is not implemented yet"); }

Value DiagnosticsCollector::get_registry_info() const { throw std::logic_error("get_registry_info is not implemented yet"); }

Value DiagnosticsCollector::get_policy_info() const { throw std::logic_error("get_policy_info is not implemented yet"); }

Value DiagnosticsCollector::get_tls_info() const { throw std::logic_error("get_tls_info is not implemented yet"); }

Value DiagnosticsCollector::_resolve_host() const { throw std::logic_error("_resolve_host is not implemented yet"); }

Value DiagnosticsCollector::_validate_host(const Value&) { throw std::logic_error("_validate_host is not implemented yet"); }

Value DiagnosticsCollector::get_gpo_registry_info() const { throw std::logic_error("get_gpo_registry_info is not implemented yet"); }

Value DiagnosticsCollector::get_offline_registry_info() const { throw std::logic_error("get_offline_registry_info is not implemented yet"); }

Value DiagnosticsCollector::get_uac_status(const Value&) const { throw std::logic_error("get_uac_status is not implemented yet"); }

std::string DiagnosticsCollector::get_debug_status() const { throw std::logic_error("string DiagnosticsCollector is not implemented yet"); }

std::string DiagnosticsCollector::get_last_logon_provider() const { throw std::logic_error("string DiagnosticsCollector is not implemented yet"); }

std::string DiagnosticsCollector::check_gpo_status() const { throw std::logic_error("string DiagnosticsCollector is not implemented yet"); }

std::string DiagnosticsCollector::check_last_logon_was_sorrel() const { throw std::logic_error("string DiagnosticsCollector is not implemented yet"); }

}  // namespace sorrel
