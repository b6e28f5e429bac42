#include <exception>

#include "common/text.h"
#include "diagnostics/diagnostics_collector.h"
#include "diagnostics/registry_access.h"
#include "diagnostics/registry_values.h"

namespace sorrel {
namespace {

// The product's shared secret. Windows matches value names without regard to letter case, so
// "skey" or "SKEY" is the same value and must stay out of reports and the screen just the same.
constexpr const char* SECRET_VALUE_NAME = "SKey";

// Adds every value of `key` but the secret in enumeration order; any failure counts as the end.
void add_values(const platform::RegistryKey& key, Value& listing) {
  try {
    for (std::uint32_t index = 0;; ++index) {
      const auto value = key.enum_value(index);
      if (!value) return;
      if (iequals_ascii(value->name, SECRET_VALUE_NAME)) continue;
      listing[value->name] = make_registry_value_entry(decode_registry_data(value->type, value->data), value->type);
    }
  } catch (const std::exception&) {
  }
}

void add_subkeys(const platform::RegistryKey& key, Value& listing) {
  try {
    for (std::uint32_t index = 0;; ++index) {
      const auto name = key.enum_subkey(index);
      if (!name) return;
      listing["[subkey] " + *name] = make_registry_value_entry("(subkey)", 0);
    }
  } catch (const std::exception&) {
  }
}

// A missing key gives an empty listing; any other failure to open it passes to the caller.
Value list_key(const platform::Host& host, const std::string& path, bool with_subkeys) {
  Value listing = Value::object();
  const auto key = open_local_machine_if_present(host, path);
  if (!key) return listing;
  add_values(*key, listing);
  if (with_subkeys) add_subkeys(*key, listing);
  return listing;
}

}  // namespace

Value DiagnosticsCollector::get_registry_info() const { return list_key(host_, local_reg_, false); }

Value DiagnosticsCollector::get_gpo_registry_info() const { return list_key(host_, gpo_reg_, false); }

// The offline key may hold a copy of the secret too; it is left out there just the same.
Value DiagnosticsCollector::get_offline_registry_info() const {
  return list_key(host_, local_reg_ + "\\offline", true);
}

}  // namespace sorrel
