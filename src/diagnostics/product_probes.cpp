/*
 * Reports how the product is set up: whether its key exists, its version, API host, log level and
 * policy key, and whether it handled the last logon. Host settings come from the policy key or the
 * local key, while the version comes from the Uninstall list. The probes that return plain text
 * turn registry failures into fixed words such as "N/A", whereas get_sorrel_info lets a failure to
 * open the product key reach its caller.
 */
#include <exception>

#include "common/text.h"
#include "diagnostics/diagnostics_collector.h"
#include "diagnostics/display_form.h"
#include "diagnostics/product_guids.h"
#include "diagnostics/registry_access.h"
#include "diagnostics/registry_values.h"

namespace sorrel {
namespace {

constexpr const char* UNINSTALL_KEY = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr const char* LOGON_UI_KEY = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Authentication\\LogonUI";
constexpr const char* PRODUCT_DISPLAY_NAME = "Sorrel Authentication for Windows Logon";

// Empty text, 0, an empty list and null count as "no host configured here".
bool has_data(const Value& data) {
  if (data.is_null()) return false;
  if (data.is_string()) return !data.get_ref<const std::string&>().empty();
  if (data.is_number_unsigned()) return data.get<std::uint64_t>() != 0;
  if (data.is_number_integer()) return data.get<std::int64_t>() != 0;
  if (data.is_array()) return !data.empty();
  if (data.is_binary()) return !data.get_binary().empty();
  return true;
}

// Only stored numbers match; the text "1" does not. `number` must fit a signed 64-bit integer for
// the second comparison.
bool is_whole_number(const Value& data, std::uint64_t number) {
  if (data.is_number_unsigned()) return data.get<std::uint64_t>() == number;
  if (data.is_number_integer()) return data.get<std::int64_t>() == static_cast<std::int64_t>(number);
  return false;
}

bool is_host_character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

// The installed version from the first Uninstall entry that names the product and has a version.
// A failure other than a missing value ends the scan and keeps `version` as it was.
void scan_uninstall_entries(const platform::Host& host, Value& version) {
  try {
    const auto uninstall = open_local_machine(host, UNINSTALL_KEY);
    const std::uint32_t count = uninstall->subkey_count();
    for (std::uint32_t index = 0; index < count; ++index) {
      const auto name = uninstall->enum_subkey(index);
      // The list can become shorter after the count was taken, for example when a program is
      // removed meanwhile; the scan then stops.
      if (!name) return;
      const auto entry = uninstall->open_subkey(*name);
      // A missing name is read as null, which is not text, so such an entry is skipped and does
      // not end the scan.
      const Value display_name = read_reg_value(*entry, "DisplayName");
      if (!display_name.is_string()) continue;
      // This is a substring match, so a display name with more words around the product's name
      // still counts.
      if (display_name.get_ref<const std::string&>().find(PRODUCT_DISPLAY_NAME) == std::string::npos) continue;
      const auto display_version = query_if_present(*entry, "DisplayVersion");
      // A matching entry without a version does not end the search, since a later one may have it.
      if (!display_version) continue;
      version = decode_registry_data(display_version->type, display_version->data);
      return;
    }
  } catch (const std::exception&) {
    // The scan ends here; what it found so far stands.
  }
}

}  // namespace

Value DiagnosticsCollector::_resolve_host() const {
  // The policy key is tried first, so its host wins. An empty or zero value there counts as unset
  // and lets the local key answer.
  for (const std::string& path : {gpo_reg_, local_reg_}) {
    try {
      const auto key = open_local_machine(host_, path);
      Value data = read_reg_value(*key, "Host");
      if (has_data(data)) return data;
    } catch (const std::exception&) {
      // Any failure on this key moves on to the next one.
    }
  }
  return nullptr;
}

// Returns the host unchanged or null. "api-1" passes, while "api-1:443" fails at the colon.
// Quotes, spaces and slashes are refused too, so an accepted host cannot end the quoted address it
// is pasted into.
Value DiagnosticsCollector::_validate_host(const Value& host) {
  if (!host.is_string()) return nullptr;
  const auto& text = host.get_ref<const std::string&>();
  if (text.empty()) return nullptr;
  for (const char c : text) {
    if (!is_host_character(c)) return nullptr;
  }
  return host;
}

Value DiagnosticsCollector::get_sorrel_info() const {
  Value info = Value::object();
  info["installed"] = false;
  info["version"] = "Not installed";
  // Refused access to the product key passes to the caller: the run must not report "not installed".
  if (open_local_machine_if_present(host_, local_reg_)) info["installed"] = true;
  // This is the host as configured, not passed through _validate_host; the "host" entry is left
  // out when neither key has one.
  Value api_host = _resolve_host();
  if (!api_host.is_null()) info["host"] = std::move(api_host);
  // Has to follow the insert above: ordered_json keeps its members in a vector, so adding one can
  // invalidate a reference to "version".
  scan_uninstall_entries(host_, info["version"]);
  return info;
}

// Without the product key the answer is "N/A", and without a Debug value "Info (default)". Data 1
// gives "Debug" and 2 gives "Trace"; anything else, such as 0 or 3, gives "Info".
std::string DiagnosticsCollector::get_debug_status() const {
  try {
    const auto key = open_local_machine_if_present(host_, local_reg_);
    if (!key) return "N/A";
    const auto debug = query_if_present(*key, "Debug");
    if (!debug) return "Info (default)";
    const Value level = decode_registry_data(debug->type, debug->data);
    if (is_whole_number(level, 1)) return "Debug";
    if (is_whole_number(level, 2)) return "Trace";
    return "Info";
  } catch (const std::exception&) {
    return "Unknown";
  }
}

std::string DiagnosticsCollector::get_last_logon_provider() const {
  try {
    const auto key = open_local_machine(host_, LOGON_UI_KEY);
    const Value provider = read_reg_value(*key, "LastLoggedOnProvider");
    if (provider.is_null()) return "N/A";
    return display_form(provider);
  } catch (const std::exception&) {
    return "N/A";
  }
}

std::string DiagnosticsCollector::check_gpo_status() const {
  try {
    return open_local_machine_if_present(host_, gpo_reg_) ? "True" : "False";
  } catch (const std::exception&) {
    return "Unable to determine";
  }
}

// A missing value and a failed read both arrive as "N/A", so neither is reported as "No".
std::string DiagnosticsCollector::check_last_logon_was_sorrel() const {
  const std::string provider = get_last_logon_provider();
  if (provider == "N/A") return "Unable to determine";
  return is_sorrel_guid(provider) ? "Yes" : "No";
}

}  // namespace sorrel
