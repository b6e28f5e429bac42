#include <stdexcept>

#include "diagnostics/diagnostics_collector.h"

namespace sorrel {

// Not built yet: a run that reaches these fails loudly instead of reporting made-up data.
Value DiagnosticsCollector::analyze_credential_providers() const { throw std::logic_error("analyze_credential_providers is not implemented yet"); }

std::string DiagnosticsCollector::get_credential_provider_name(const std::string&, const std::string&) const { throw std::logic_error("string DiagnosticsCollector is not implemented yet"); }

}  // namespace sorrel
