/*
 * Condenses the gathered sections into one flat object with a fixed set of keys. Each value passes
 * through field, which checks its type, so a reader finds either the expected kind or null and
 * never has to test whether a key exists.
 */
#include "report/outcome_findings.h"

namespace sorrel {
namespace {

// Gives null when the section is no object, the key is absent or the value is of another kind: an
// "installed" of "yes" fails is_boolean and becomes null.
Value field(const Value& section, const char* key, bool (Value::*is_kind)() const noexcept) {
  if (!section.is_object()) return nullptr;
  const auto found = section.find(key);
  if (found == section.end() || !((*found).*is_kind)()) return nullptr;
  return *found;
}

}  // namespace

Value outcome_findings(const ReportData& data) {
  Value findings = Value::object();
  findings["product_installed"] = field(data.sorrel_info, "installed", &Value::is_boolean);
  findings["product_version"] = field(data.sorrel_info, "version", &Value::is_string);
  findings["time_sync_status"] = field(data.time_sync, "sync_status", &Value::is_string);
  findings["clock_skew_seconds"] = field(data.time_sync, "time_skew_seconds", &Value::is_number);
  findings["connectivity_status"] = field(data.connectivity, "status", &Value::is_string);
  findings["connectivity_code"] = field(data.connectivity, "code", &Value::is_number_integer);
  findings["connectivity_error"] = field(data.connectivity, "error", &Value::is_string);
  findings["bluetooth_status"] = field(data.bluetooth_info, "status", &Value::is_string);
  findings["bluetooth_version"] = field(data.bluetooth_info, "version", &Value::is_string);
  findings["bluetooth_meets_requirement"] = field(data.bluetooth_info, "meets_requirement", &Value::is_boolean);
  Value conflicts = nullptr;
  // Null and an empty array differ: null means no conflict list was there, an empty array that the
  // list held no entries.
  if (const Value found = field(data.cred_providers, "conflicts", &Value::is_array); found.is_array()) {
    conflicts = Value::array();
    for (const Value& entry : found) {
      Value conflict = Value::object();
      for (const char* key : {"guid", "name", "reason"}) {
        const Value text = field(entry, key, &Value::is_string);
        // Missing texts become "", so each conflict has all three keys as strings.
        conflict[key] = text.is_null() ? Value("") : text;
      }
      conflicts.push_back(std::move(conflict));
    }
  }
  findings["credential_provider_conflicts"] = std::move(conflicts);
  const Value tls12 = field(data.tls_info, "TLS 1.2", &Value::is_object);
  findings["tls12_state"] = tls12.is_null() ? Value(nullptr) : field(tls12, "status", &Value::is_string);
  return findings;
}

}  // namespace sorrel
