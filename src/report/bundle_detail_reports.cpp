// The detail reports of a bundle read back into the Summary's record.
#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "diagnostics/product_guids.h"
#include "report/bundle_report_lines.h"
#include "report/bundle_summary.h"
#include "report/report_wording.h"

namespace sorrel::report::bundle_lines {

namespace wording = report_wording;

// "  - Key:   value" under a heading of NetworkSettings.txt.
void read_network(std::string_view text, Value& network) {
  // Pairs the report's label with the record's field. One table serves the route, gateway and
  // adapter parts; the contains test below ignores a label whose field the current part lacks.
  static const std::array<std::pair<const char*, const char*>, 10> FIELDS = {{
      {"InterfaceIndex", "interface_index"},
      {"InterfaceAlias", "interface_alias"},
      {"NextHop", "next_hop"},
      {"RouteMetric", "route_metric"},
      {"IPAddress", "ip_address"},
      {"State", "state"},
      {"Name", "name"},
      {"Description", "description"},
      {"Status", "status"},
      {"Link Speed", "link_speed"},
  }};
  Value* part = nullptr;
  bool wireless = false;
  bool rdp = false;
  for_each_line(text, [&](std::string_view line) {
    if (line == wording::ROUTE_HEADING) part = &network["default_route"];
    if (line == wording::GATEWAY_HEADING) part = &network["gateway"];
    if (line == wording::ADAPTER_HEADING) part = &network["adapter"];
    // The flag is raised by its own heading and holds until a separator line. While it is up,
    // entries go to the wireless settings even if `part` still points to an earlier section; the
    // RDP flag works the same way.
    wireless = line == wording::WIRELESS_HEADING || (wireless && !is_separator(line));
    rdp = line == wording::RDP_HEADING || (rdp && !is_separator(line));
    if (!line.starts_with(wording::DETAIL_ENTRY)) return;
    const std::string_view entry = line.substr(wording::DETAIL_ENTRY.size());
    const std::size_t colon = entry.find(": ");
    const std::size_t bare = entry.find(':');
    if (bare == std::string_view::npos) return;
    // Splitting at ": " first lets a key hold a bare colon: "a:b: c" gives "a:b" and "c". An entry
    // such as "Status:" has no ": ", so the bare colon ends its key and the value is empty.
    const std::string key(entry.substr(0, colon == std::string_view::npos ? bare : colon));
    // The 2 skips the colon and space. For "Status:" that would be position 8 in a text of 7,
    // where substr throws, so the start is held to the text's end.
    const std::string_view rest = entry.substr(std::min(entry.size(), key.size() + 2));
    if (wireless) {
      Value& wireless_settings = network["wireless"];
      const std::string shown_key = bounded(key);
      // Once MAX_KEYS settings are held, new keys are dropped but known ones can still be updated,
      // which bounds the record whatever the report holds.
      if (wireless_settings.size() < MAX_KEYS || wireless_settings.contains(shown_key)) {
        wireless_settings[shown_key] = bounded(rest);
      }
    } else if (rdp) {
      if (key == wording::RDP_STATUS_LABEL) network["rdp"]["enabled"] = rest == wording::ENABLED_WORD;
      if (key == wording::NLA_LABEL) network["rdp"]["nla_enabled"] = rest == wording::ENABLED_WORD;
    } else if (part) {
      for (const auto& [label, field] : FIELDS) {
        // Only fields already present in the part are filled, so the record's shape is set by the
        // caller. Trimming removes the padding that aligns the values.
        if (key == label && part->contains(field)) (*part)[field] = bounded(trim_left(rest));
      }
    }
  });
}

void read_credprov(std::string_view text, Value& providers) {
  Value all = Value::array();
  Value filters = Value::array();
  Value conflicts = Value::array();
  // Points to the list that indented provider lines currently go to, or is null outside both
  // lists.
  Value* list = nullptr;
  bool in_conflicts = false;
  for_each_line(text, [&](std::string_view line) {
    if (line == wording::PROVIDERS_HEADING) list = &all;
    if (line == wording::FILTERS_HEADING) list = &filters;
    // Runs after the heading tests, so a line beginning with "===" closes the current list
    // whatever else it says.
    if (line.starts_with("===")) list = nullptr;
    if (line == wording::CONFLICTS_HEADING) in_conflicts = true;
    if (list && line.starts_with(wording::PROVIDER_INDENT)) {
      const std::string_view entry = line.substr(wording::PROVIDER_INDENT.size());
      const std::size_t dash = entry.find(wording::PROVIDER_SEPARATOR);
      if (dash == std::string_view::npos || list->size() >= MAX_ROWS) return;
      const std::string guid(entry.substr(0, dash));
      list->push_back(make_provider_entry(
          bounded(guid), bounded(entry.substr(dash + wording::PROVIDER_SEPARATOR.size())), is_sorrel_guid(guid)));
    } else if (in_conflicts && line.starts_with(wording::CONFLICT_ENTRY) && conflicts.size() < MAX_ROWS) {
      const std::string_view entry = line.substr(wording::CONFLICT_ENTRY.size());
      // The last " (" starts the GUID, so a name may hold brackets itself: "Card Login (Beta)
      // ({1234})" gives "Card Login (Beta)" and "{1234}". Without one, the whole entry becomes the
      // name and the GUID stays empty.
      const std::size_t open = entry.rfind(" (");
      Value conflict = Value::object();
      conflict["name"] = bounded(entry.substr(0, open));
      std::string_view guid = open == std::string_view::npos ? std::string_view() : entry.substr(open + 2);
      if (guid.ends_with(')')) guid.remove_suffix(1);
      conflict["guid"] = bounded(guid);
      conflicts.push_back(std::move(conflict));
    } else if (in_conflicts && line.empty()) {
      // A blank line ends the conflicts, so similar entries further down are not counted among
      // them.
      in_conflicts = false;
    }
  });
  // The counts are taken before the lists are moved into the record. They cover the rows kept, so
  // neither goes above MAX_ROWS.
  providers["total"] = all.size();
  providers["filters"] = filters.size();
  providers["conflicts"] = std::move(conflicts);
  providers["all_providers"] = std::move(all);
  providers["all_filters"] = std::move(filters);
}

// SorrelPolicyAnalysis.txt names four of the policy values, some only by what they mean.
void read_policy(std::string_view text, Value& policy, Value& uac) {
  // Writes only the "value" member, so anything else the record holds for that policy stays.
  const auto set = [&policy](const char* name, const std::string& value) { policy[name]["value"] = value; };
  // The policy that status lines now belong to. It holds until the next known heading, and a later
  // matching line under the same heading replaces the earlier value.
  const char* current = nullptr;
  for_each_line(text, [&](std::string_view line) {
    if (line == wording::FAST_USER_SWITCHING_HEADING) current = "HideFastUserSwitching";
    if (line == wording::LAST_USER_NAME_HEADING) current = "DontDisplayLastUserName";
    if (line == wording::UAC_HEADING) current = "EnableLUA";
    if (line == wording::SECURE_LOGON_HEADING) current = "DisableCAD";
    if (!current || !line.starts_with(wording::DETAIL_ENTRY)) return;
    const std::string_view status = line.substr(wording::DETAIL_ENTRY.size());
    // Held as a string so that the comparisons below compare text and not pointers.
    const std::string name(current);
    if (status.ends_with("Not configured.")) {
      set(current, "Not configured");
    } else if (const std::size_t at = status.find("(Value: "); at != std::string_view::npos && name != "EnableLUA") {
      // Skips the 8 characters of "(Value: ", so "(Value: 1, Type: REG_DWORD)" gives "1".
      // Searching from the right keeps a value that itself contains ", Type: " whole.
      const std::string_view rest = status.substr(at + 8);
      set(current, bounded(rest.substr(0, rest.rfind(", Type: "))));
    } else if (const std::size_t lua = status.find("(EnableLUA = "); lua != std::string_view::npos) {
      // Skips the 13 characters of "(EnableLUA = " and stops at the bracket, so "(EnableLUA = 1)"
      // gives "1".
      const std::string_view rest = status.substr(lua + 13);
      set(current, bounded(rest.substr(0, rest.find(')'))));
    } else if (name == "DisableCAD" && status == "Status: Ctrl+Alt+Del is required before logon.") {
      set(current, "0");
    }
  });
  // Read back from the record rather than the text, so a value it already held counts too. With
  // neither, NOT_IN_BUNDLE falls through to the last branch and is shown as it stands.
  const Value lua = value_or(value_or(policy, "EnableLUA", Value::object()), "value", std::string(NOT_IN_BUNDLE));
  if (lua == "Not configured") {
    // UAC is on when the setting is absent, hence a yes that is marked as the default.
    uac["enabled"] = "Yes (default)";
  } else if (lua == "1") {
    uac["enabled"] = "Yes";
  } else if (lua == "0") {
    uac["enabled"] = "No (security risk)";
  } else {
    uac["enabled"] = lua;
  }
}

// Only the protocols the Summary shows are kept.
void read_tls(std::string_view text, Value& tls) {
  static constexpr std::array<std::string_view, 6> SHOWN = {"SSL 2.0", "SSL 3.0", "TLS 1.0",
                                                            "TLS 1.1", "TLS 1.2", "TLS 1.3"};
  std::string protocol;
  std::string value;
  for_each_line(text, [&](std::string_view line) {
    // A protocol heading is an unindented line ending in a colon, such as "TLS 1.2:".
    if (!line.empty() && line.back() == ':' && !line.starts_with(" ")) {
      const std::string_view name = line.substr(0, line.size() - 1);
      const bool shown = std::find(SHOWN.begin(), SHOWN.end(), name) != SHOWN.end();
      // A heading outside the list clears the protocol, so the lines below it are not credited to
      // the one before.
      protocol = shown ? std::string(name) : std::string();
      // An existing object is kept, so a repeated heading adds to it instead of wiping what was
      // read.
      if (shown && !tls.contains(protocol)) tls[protocol] = Value::object();
    } else if (!protocol.empty() && tls.contains(protocol) && take(line, wording::TLS_STATUS, value)) {
      tls[protocol]["status"] = value;
    } else if (!protocol.empty() && tls.contains(protocol) && take(line, wording::TLS_ENABLED, value)) {
      // Only the exact word "Yes" counts as enabled; other text gives false.
      tls[protocol]["enabled"] = value == "Yes";
    }
  });
}

}  // namespace sorrel::report::bundle_lines
