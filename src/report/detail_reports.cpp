/*
 * Writes a run's plain-text detail reports, one ReportWriter method per file: credential
 * providers, network, TLS and policy settings. A method opens its own ReportFile, prints fixed
 * headings with the values it picks out of a JSON-like Value, and closes the file last; the
 * methods share no state, so they can run in any order. Lookups pass a fallback, so a section that
 * was not gathered still gets its heading. The policy report first turns an entry into a
 * PolicyEntry, then chooses its wording by the typed value rather than by the printed text.
 */
#include <string>

#include "diagnostics/display_form.h"
#include "platform/paths.h"
#include "report/report_text.h"
#include "report/report_values.h"
#include "report/report_wording.h"
#include "report/report_writer.h"

namespace sorrel {
namespace {

using report::as_mapping;
using report::field_is_true;
using report::field_text;
using report::ReportFile;

// The parentheses matter: they give sixty '=' characters, whereas braces would pick the
// initializer-list constructor and give the two characters "<=".
const std::string DETAIL_SEPARATOR(60, '=');

void section_break(ReportFile& file) {
  file.line();
  file.line(DETAIL_SEPARATOR);
}

void provider_lines(ReportFile& file, const Value& entries) {
  // Callers pass null when the key is absent. That, like anything else that is not an array, adds
  // no lines, so the heading above stands over an empty list.
  if (!entries.is_array()) return;
  for (const Value& entry : entries) {
    file.line(std::string(report_wording::PROVIDER_INDENT) + field_text(entry, "guid", "N/A") +
              std::string(report_wording::PROVIDER_SEPARATOR) + field_text(entry, "name", "N/A"));
  }
}

// A policy value matches a number only when it is a number: the text "1" is not 1.
bool is_number(const Value& value, long long number) {
  // Unsigned has to be tested first, because is_number_integer is also true for unsigned values,
  // and one above the int64 range would not survive the signed conversion below. The number >= 0
  // test keeps -1 from being cast to 18446744073709551615 and matching that value.
  if (value.is_number_unsigned())
    return number >= 0 && value.get<std::uint64_t>() == static_cast<std::uint64_t>(number);
  if (value.is_number_integer()) return value.get<std::int64_t>() == number;
  // A whole number stored as a float still matches: 1.0 equals 1, while 1.5 does not.
  if (value.is_number_float()) return value.get<double>() == static_cast<double>(number);
  return false;
}

// The "not configured" state arrives as this exact text in place of a number, so the comparison is
// case-sensitive and callers test it before they compare numbers.
bool is_not_configured(const Value& value) { return value.is_string() && value.get<std::string>() == "Not configured"; }

// One policy read for the report: the typed value decides which wording is used, and the two
// strings are only for printing.
struct PolicyEntry {
  Value value;
  std::string value_text;
  std::string type_name;
};

// A missing entry reads as a null value of type 0.
PolicyEntry policy_entry(const Value& policy, const std::string& name) {
  const Value entry = value_or(policy, name, Value::object());
  PolicyEntry read{value_or(entry, "value", nullptr), "", ""};
  read.value_text = display_form(read.value);
  read.type_name = DiagnosticsCollector::get_reg_type_name(report::entry_type(entry));
  return read;
}

// Prints a policy for which 1 means on. "Enabled" speaks of the policy, not of the feature it
// governs: HideFastUserSwitching = 1 prints Enabled although switching is then hidden. Other
// numbers, such as 0 or 2, print Disabled with the value shown, and the impact line appears only
// for 1.
void switch_style_policy(ReportFile& file, const PolicyEntry& entry, const std::string& impact) {
  const std::string detail = "(Value: " + entry.value_text + ", Type: " + entry.type_name + ")";
  if (is_not_configured(entry.value)) {
    file.line("  - Status: Not configured.");
  } else if (is_number(entry.value, 1)) {
    file.line("  - Status: Enabled " + detail);
    file.line("  - Impact: " + impact);
  } else {
    file.line("  - Status: Disabled " + detail);
  }
}

}  // namespace

void ReportWriter::write_credprov_file(const std::string& run_dir, const Value& cred_data) const {
  ReportFile file(platform::join_path(run_dir, "credprov.txt"));
  file.line(std::string(report_wording::PROVIDERS_HEADING));
  file.line();
  provider_lines(file, value_or(cred_data, "all_providers", nullptr));
  file.line();
  file.line(std::string(report_wording::FILTERS_HEADING));
  file.line();
  provider_lines(file, value_or(cred_data, "all_filters", nullptr));
  file.line();
  file.line("=== CREDENTIAL PROVIDER CONFLICT ANALYSIS ===");
  file.line();
  file.line("SORREL PROVIDER STATUS");
  // The total of 3 is fixed text, not computed from the data, so it has to be changed by hand if
  // the number of components looked for changes.
  file.line("  * Sorrel components found: " + field_text(cred_data, "sorrel_found", "0") + " of 3");
  file.line();
  file.line(std::string(report_wording::CONFLICTS_HEADING));
  const Value conflicts = value_or(cred_data, "conflicts", nullptr);
  // Both conditions are needed: null (no "conflicts" key) and an empty array lead to the "No known
  // conflicts" line, and the recommendations are printed only when at least one conflict was
  // listed.
  if (conflicts.is_array() && !conflicts.empty()) {
    for (const Value& conflict : conflicts) {
      file.line(std::string(report_wording::CONFLICT_ENTRY) + field_text(conflict, "name", "N/A") + " (" +
                field_text(conflict, "guid", "N/A") + ")");
      file.line("    - Reason: " + field_text(conflict, "reason", "Known conflicting provider"));
    }
    file.line();
    file.line("RECOMMENDATIONS:");
    file.line("  - Consider disabling or uninstalling conflicting providers if they are not essential.");
    file.line("  - Review Sorrel's documentation for known incompatibilities.");
  } else {
    file.line("  - No known conflicts detected.");
  }
  file.close();
}

void ReportWriter::write_network_file(const std::string& run_dir, const Value& network_data) const {
  // Each section falls back to an empty object, so the field lookups below work on an object even
  // when a part was not gathered, and the layout of the file stays the same.
  const Value route = value_or(network_data, "default_route", Value::object());
  const Value gateway = value_or(network_data, "gateway", Value::object());
  const Value adapter = value_or(network_data, "adapter", Value::object());
  const Value wireless = value_or(network_data, "wireless", Value::object());
  const Value rdp = value_or(network_data, "rdp", Value::object());

  ReportFile file(platform::join_path(run_dir, "NetworkSettings.txt"));
  file.line("=== NETWORK SETTINGS ===");
  section_break(file);
  file.line(std::string(report_wording::ROUTE_HEADING));
  file.line("  - InterfaceIndex: " + field_text(route, "interface_index", "N/A"));
  file.line("  - InterfaceAlias: " + field_text(route, "interface_alias", "N/A"));
  file.line("  - NextHop:        " + field_text(route, "next_hop", "N/A"));
  file.line("  - RouteMetric:    " + field_text(route, "route_metric", "N/A"));
  section_break(file);
  file.line(std::string(report_wording::GATEWAY_HEADING));
  file.line("  - IPAddress: " + field_text(gateway, "ip_address", "N/A"));
  file.line("  - State:     " + field_text(gateway, "state", "N/A"));
  section_break(file);
  file.line(std::string(report_wording::ADAPTER_HEADING));
  file.line("  - Name:        " + field_text(adapter, "name", "N/A"));
  file.line("  - Description: " + field_text(adapter, "description", "N/A"));
  file.line("  - Status:      " + field_text(adapter, "status", "N/A"));
  file.line("  - Link Speed:  " + field_text(adapter, "link_speed", "N/A"));
  section_break(file);
  file.line(std::string(report_wording::WIRELESS_HEADING));
  // This section has no fixed list of fields: whatever keys the data holds become the labels, so a
  // new key shows up here without a change to this method.
  for (const auto& [key, value] : as_mapping(wireless).items()) file.line("  - " + key + ": " + display_form(value));
  section_break(file);
  file.line(std::string(report_wording::RDP_HEADING));
  // Only a true "enabled" counts as on; a missing section and an explicit false share the wording
  // "DISABLED or Not Configured".
  const bool rdp_enabled = field_is_true(rdp, "enabled");
  namespace wording = report_wording;
  file.line(std::string(wording::DETAIL_ENTRY) + std::string(wording::RDP_STATUS_LABEL) + ": " +
            (rdp_enabled ? std::string(wording::ENABLED_WORD) : "DISABLED or Not Configured"));
  // The NLA line is left out when RDP is off, since the setting only matters for connections that
  // RDP accepts.
  if (rdp_enabled) {
    file.line(std::string(wording::DETAIL_ENTRY) + std::string(wording::NLA_LABEL) + ": " +
              (field_is_true(rdp, "nla_enabled") ? std::string(wording::ENABLED_WORD) : "DISABLED"));
  }
  file.line(DETAIL_SEPARATOR);
  file.close();
}

void ReportWriter::write_tls_file(const std::string& run_dir, const Value& tls_data) const {
  ReportFile file(platform::join_path(run_dir, "TLSSettings.txt"));
  file.line("=== TLS/SSL PROTOCOL SETTINGS ===");
  file.line();
  for (const auto& [protocol, entry] : as_mapping(tls_data).items()) {
    file.line(protocol + ":");
    file.line(std::string(report_wording::TLS_STATUS) + field_text(entry, "status", "Unknown"));
    // Null means there is no explicit setting, which differs from false: the line is then left out
    // instead of printing "No", and the note at the end of the file explains that the system
    // default applies.
    const Value enabled = value_or(entry, "enabled", nullptr);
    if (!enabled.is_null()) {
      file.line(std::string(report_wording::TLS_ENABLED) + (field_is_true(entry, "enabled") ? "Yes" : "No"));
    }
    file.line();
  }
  file.line(DETAIL_SEPARATOR);
  file.line("Note: 'Not configured' means the system default is used.");
  file.line("Windows defaults: TLS 1.2 enabled, SSL 2.0/3.0 disabled.");
  file.close();
}

void ReportWriter::write_policy_file(const std::string& run_dir, const Value& policy_data) const {
  ReportFile file(platform::join_path(run_dir, "SorrelPolicyAnalysis.txt"));
  file.line("=== SORREL POLICY SETTINGS ANALYSIS ===");
  file.line("This analysis identifies Group Policy and local policy settings that may affect Sorrel's functionality.");
  section_break(file);

  file.line(std::string(report_wording::FAST_USER_SWITCHING_HEADING));
  switch_style_policy(file, policy_entry(policy_data, "HideFastUserSwitching"),
                      "May affect Sorrel's behavior when switching users.");
  section_break(file);

  file.line(std::string(report_wording::LAST_USER_NAME_HEADING));
  switch_style_policy(file, policy_entry(policy_data, "DontDisplayLastUserName"),
                      "May affect Sorrel's user experience.");
  section_break(file);

  file.line(std::string(report_wording::UAC_HEADING));
  const PolicyEntry lua = policy_entry(policy_data, "EnableLUA");
  // The text state is tested first, then the number 0; what remains prints as enabled. EnableLUA =
  // 1 and EnableLUA = 2 therefore both read as enabled, and the value is printed so that they can
  // be told apart.
  if (is_not_configured(lua.value)) {
    file.line("  - UAC Status: Not configured.");
  } else if (is_number(lua.value, 0)) {
    file.line("  - UAC Status: Disabled (EnableLUA = 0). This is a security risk.");
  } else {
    file.line("  - UAC Status: Enabled (EnableLUA = " + lua.value_text + ")");
  }
  section_break(file);

  file.line(std::string(report_wording::SECURE_LOGON_HEADING));
  const PolicyEntry cad = policy_entry(policy_data, "DisableCAD");
  if (is_not_configured(cad.value)) {
    file.line("  - Status: Not configured.");
  } else if (is_number(cad.value, 0)) {
    file.line("  - Status: Ctrl+Alt+Del is required before logon.");
  } else {
    file.line("  - Status: Ctrl+Alt+Del is NOT required before logon.");
  }
  file.line(DETAIL_SEPARATOR);
  file.close();
}

}  // namespace sorrel
