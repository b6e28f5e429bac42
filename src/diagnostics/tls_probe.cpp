/*
 * Reports the client-side registry setting of each listed protocol, keyed by protocol name.
 * "Enabled" decides when it has a value, then "DisabledByDefault"; with neither, the `enabled`
 * field is null and the status says that the system default applies.
 */
#include <array>

#include "diagnostics/diagnostics_collector.h"
#include "diagnostics/registry_access.h"
#include "diagnostics/registry_values.h"

namespace sorrel {
namespace {

constexpr const char* PROTOCOLS_KEY = "SYSTEM\\CurrentControlSet\\Control\\SecurityProviders\\SCHANNEL\\Protocols";

constexpr std::array<const char*, 6> TLS_PROTOCOLS = {"SSL 2.0", "SSL 3.0", "TLS 1.0", "TLS 1.1", "TLS 1.2", "TLS 1.3"};

// Data that is not an integer counts as nonzero, which reads as on for "Enabled" and as off for
// "DisabledByDefault".
bool is_zero(const Value& data) {
  if (data.is_number_unsigned()) return data.get<std::uint64_t>() == 0;
  if (data.is_number_integer()) return data.get<std::int64_t>() == 0;
  return false;
}

Value protocol_setting(const Value& enabled, const char* status) {
  Value setting = Value::object();
  setting["enabled"] = enabled;
  setting["status"] = status;
  return setting;
}

}  // namespace

Value DiagnosticsCollector::get_tls_info() const {
  Value tls = Value::object();
  for (const char* protocol : TLS_PROTOCOLS) {
    // Refused access passes to the caller: a guess here would misreport the computer's security.
    const auto client = open_local_machine_if_present(host_, std::string(PROTOCOLS_KEY) + "\\" + protocol + "\\Client");
    // A missing key makes both values null, which leads to the last branch below.
    const Value enabled = client ? read_reg_value(*client, "Enabled") : Value(nullptr);
    const Value disabled_by_default = client ? read_reg_value(*client, "DisabledByDefault") : Value(nullptr);
    if (!enabled.is_null()) {
      const bool on = !is_zero(enabled);
      tls[protocol] = protocol_setting(on, on ? "Enabled" : "Disabled");
    } else if (!disabled_by_default.is_null()) {
      // The sense is inverted here: 0 means not disabled, so `enabled` becomes true, while 1 gives
      // false and "Disabled by default".
      const bool on = is_zero(disabled_by_default);
      tls[protocol] = protocol_setting(on, on ? "Enabled by default" : "Disabled by default");
    } else {
      tls[protocol] = protocol_setting(nullptr, "Not configured (using system default)");
    }
  }
  return tls;
}

}  // namespace sorrel
