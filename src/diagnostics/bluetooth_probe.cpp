#include <stdexcept>

#include "diagnostics/diagnostics_collector.h"

namespace sorrel {

// Not built yet: a run that reaches these fails loudly instead of reporting made-up data.
Value DiagnosticsCollector::get_bluetooth_info() const { throw std::logic_error("get_bluetooth_info is not implemented yet"); }

}  // namespace sorrel
