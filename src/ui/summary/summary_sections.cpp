// The Summary's table sections: registry, network with TLS, credential providers, policy.
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>

#include "diagnostics/diagnostics_collector.h"
#include "ui/summary/summary_values.h"
#include "ui/tabs/summary_tab.h"

namespace sorrel {
namespace {

using namespace summary_values;

// These strings are both the keys looked up in the TLS data and the card titles, and
// `add_tls_part` also tests them for the "SSL" prefix and for "TLS 1.2". A changed spelling breaks
// the lookup and those tests. Their order is the order of the cards.
const std::array<const char*, 6> TLS_PROTOCOLS = {"SSL 2.0", "SSL 3.0", "TLS 1.0", "TLS 1.1", "TLS 1.2", "TLS 1.3"};

}  // namespace

// Turns an object of named entries into table rows, one for each key. The local registry section
// and the GPO section both use it, so their entries need the same shape: `type` and `value` under
// each name.
void SummaryTab::add_registry_table(const Value& entries) {
  std::vector<QStringList> rows;
  for (const auto& [name, entry] : entries.items()) {
    const Value type = value_or(entry, "type", 0);
    // Reading a JSON string as an integer would throw, so anything but an integer counts as type
    // 0: a `type` of 4 stays 4, while the text "4" becomes 0.
    const std::int64_t type_number = type.is_number_integer() ? type.get<std::int64_t>() : 0;
    rows.push_back({q(name), q(DiagnosticsCollector::get_reg_type_name(type_number)), shown(entry, "value", "N/A")});
  }
  create_table({"Setting", "Type", "Value"}, rows, {180, 120, 300}, {1});
}

// The GPO values are passed as a function, so they are read only when `draw_registry` reaches that
// section and can catch a failure. The UAC status is an argument and is worked out before the page
// is cleared; an exception from it is not caught here.
void SummaryTab::render_registry(const Value& data, const DiagnosticsCollector& collector) {
  draw_registry(
      data, [&collector] { return collector.get_gpo_registry_info(); },
      collector.get_uac_status(section_of(data, "policy_info")));
}

// The bundle's counterpart hands over recorded GPO and UAC values through the same parameters. The
// lambda holds a reference, which is enough because `draw_registry` calls it before returning.
void SummaryTab::render_registry(const Value& data, const report::BundleSummary& bundle) {
  draw_registry(
      data, [&bundle] { return bundle.gpo_registry; }, bundle.uac);
}

// Draws local settings, GPO settings and UAC in that order for both sources.
void SummaryTab::draw_registry(const Value& data, const std::function<Value()>& gpo_values, const Value& uac) {
  clear_content();
  highlight_section("registry_info");
  create_section_header("Sorrel Local Registry Settings", "\U0001F4DD");
  const Value registry = section_of(data, "registry_info");
  // The bundle marker is tested before emptiness, so data the bundle lacks is not reported as
  // settings that were looked for and not found. The GPO section below keeps the same order.
  if (report::is_not_in_bundle(registry)) {
    add_empty_note(not_in_bundle(), 20);
  } else if (!is_empty(registry)) {
    add_registry_table(registry);
  } else {
    add_empty_note("No Sorrel registry settings found", 20);
  }

  // This header is drawn before the values are read. If the read throws, the page ends under it
  // and the UAC section is not drawn.
  create_section_header("Sorrel GPO Settings", "\U0001F4CB");
  Value gpo;
  try {
    gpo = gpo_values();
  } catch (const std::exception&) {
    return;  // what was drawn so far stays; the tab keeps working
  }
  if (report::is_not_in_bundle(gpo)) {
    create_info_card("GPO Status", {{"Status", not_in_bundle()}});
  } else if (!is_empty(gpo)) {
    add_registry_table(gpo);
  } else {
    create_info_card("GPO Status", {{"Status", "No GPO settings found (using local settings)"}});
  }

  create_section_header("UAC Settings", "\U0001F6E1\ufe0f");
  // `uac` was worked out by the caller, so this card needs no further read; an entry without a
  // value reads "Not configured".
  create_info_card("User Account Control", {{"User Prompt Behavior", shown(uac, "user", "Not configured")},
                                            {"Admin Prompt Behavior", shown(uac, "admin", "Not configured")},
                                            {"UAC Enabled", shown(uac, "enabled", "Not configured")}});
}

// Draws the network cards and then the TLS part. A route, gateway, adapter or wireless section
// without data still gets its card, with a single status row, so the page keeps the same card
// order. `export_tls` only matters when the TLS data is empty.
void SummaryTab::render_network(const Value& data, bool export_tls) {
  clear_content();
  highlight_section("network_info");
  create_section_header("Network Configuration", "\U0001F50C");
  const Value network = section_of(data, "network_info");

  const Value route = section_of(network, "default_route");
  if (!is_empty(route)) {
    create_info_card("Default Route", {{"Interface Index", shown(route, "interface_index", "N/A")},
                                       {"Interface Alias", shown(route, "interface_alias", "N/A")},
                                       {"Next Hop", shown(route, "next_hop", "N/A")},
                                       {"Route Metric", shown(route, "route_metric", "N/A")}});
  } else {
    create_info_card("Default Route", {{"Status", "No default route found"}});
  }

  const Value gateway = section_of(network, "gateway");
  if (!is_empty(gateway)) {
    create_info_card("Default Gateway Information",
                     {{"IP Address", shown(gateway, "ip_address", "N/A")}, {"State", shown(gateway, "state", "N/A")}});
  } else {
    create_info_card("Default Gateway Information", {{"Status", "No gateway information available"}});
  }

  const Value adapter = section_of(network, "adapter");
  if (!is_empty(adapter)) {
    // This value feeds the badge and falls back to "Unknown", while the Status row below reads the
    // same entry with "N/A" as its fallback. "Up" is a success, a missing status is neutral, and
    // any other text is a warning.
    const QString status = shown(adapter, "status", "Unknown");
    create_info_card("Default Network Adapter",
                     {{"Name", shown(adapter, "name", "N/A")},
                      {"Description", shown(adapter, "description", "N/A")},
                      {"Status", shown(adapter, "status", "N/A")},
                      {"Link Speed", shown(adapter, "link_speed", "N/A")}},
                     status,
                     status == "Up"               ? "success"
                     : missing(adapter, "status") ? "normal"
                                                  : "warning");
  } else {
    create_info_card("Default Network Adapter", {{"Status", "No adapter information available"}});
  }

  const Value wireless = section_of(network, "wireless");
  // The rows are made from whatever keys the section holds. Iterating an array would give its
  // indexes as names, so anything but an object takes the other branch.
  if (!is_empty(wireless) && wireless.is_object()) {
    CardRows rows;
    for (const auto& [key, value] : wireless.items()) rows.emplace_back(q(key), q(display_form(value)));
    create_info_card("Wireless LAN Settings", rows);
  } else {
    create_info_card("Wireless LAN Settings", {{"Status", "No wireless interfaces found"}});
  }

  const Value proxy = section_of(network, "proxy");
  // The two fallback texts are also the values compared below to decide that no proxy is set, so
  // each has to stay identical in both places.
  const QString system_proxy = shown(proxy, "system_proxy", "No System Proxy");
  const QString browser_proxy = shown(proxy, "browser_proxy", "No Browser Proxy");
  QString proxy_badge = "No Proxy";
  QString proxy_type = "normal";
  // An undetermined side outranks a configured one: with a system proxy set and the browser side
  // "Unable to determine", the badge says "Unknown", not "Configured".
  if (system_proxy == "Unable to determine" || browser_proxy == "Unable to determine") {
    proxy_badge = "Unknown";
    proxy_type = "warning";
  } else if (system_proxy != "No System Proxy" || browser_proxy != "No Browser Proxy") {
    proxy_badge = "Configured";
    proxy_type = "warning";
  }
  create_info_card("Proxy Settings", {{"System Proxy", system_proxy}, {"Browser Proxy", browser_proxy}}, proxy_badge,
                   proxy_type);

  const Value rdp = section_of(network, "rdp");
  const bool rdp_enabled = flag(rdp, "enabled");
  // Enabled RDP is coloured as a success and disabled RDP stays neutral. NLA has a row but does
  // not affect the badge.
  create_info_card("Remote Desktop (RDP) and NLA Settings",
                   {{"RDP Status", yes_no(rdp, "enabled", "Enabled", "Disabled")},
                    {"Network Level Authentication (NLA)", yes_no(rdp, "nla_enabled", "Enabled", "Disabled")}},
                   yes_no(rdp, "enabled", "Enabled", "Disabled"), rdp_enabled ? "success" : "normal");

  add_tls_part(section_of(data, "tls_info"), export_tls);
}

// Separates three cases: data the bundle lacks gets a card saying so, empty data gets a card only
// if `export_tls` is set and otherwise draws nothing, and real data gets one card for each listed
// protocol.
void SummaryTab::add_tls_part(const Value& tls_info, bool export_tls) {
  if (report::is_not_in_bundle(tls_info)) {
    create_info_card("TLS Settings", {{"Status", not_in_bundle()}});
    return;
  }
  if (is_empty(tls_info)) {
    if (export_tls) create_info_card("TLS Settings", {{"Status", "No TLS data collected"}});
    return;
  }
  create_section_header("TLS/SSL Protocol Settings", "\U0001F512");
  for (const char* protocol : TLS_PROTOCOLS) {
    // A protocol without an entry is read as an empty object, so it still gets a card, with the
    // badge "Default" and the status "Not configured".
    const Value entry = value_or(tls_info, protocol, Value::object());
    const Value enabled = value_or(entry, "enabled", nullptr);
    // `rfind` with position 0 can match only at the start, so this is a prefix test: true for "SSL
    // 2.0" and "SSL 3.0", false for the TLS names.
    const bool weak = std::string(protocol).rfind("SSL", 0) == 0;
    QString badge = "Default";
    QString type = "normal";
    // `enabled` has three states: true, false, and not a boolean, which keeps the "Default" badge.
    // Enabled SSL 3.0 gives a warning and enabled TLS 1.2 a success; disabled TLS 1.2 is an error,
    // while any other disabled protocol is neutral.
    if (enabled.is_boolean() && enabled.get<bool>()) {
      badge = "Enabled";
      type = weak ? "warning" : "success";
    } else if (enabled.is_boolean()) {
      badge = "Disabled";
      type = std::string(protocol) == "TLS 1.2" ? "error" : "normal";
    }
    create_info_card(protocol, {{"Status", shown(entry, "status", "Not configured")}}, badge, type);
  }
  create_note_panel(
      "\u2139\ufe0f  'Not configured' means the system default is used.\n"
      "Windows defaults: TLS 1.2 enabled, SSL 2.0/3.0 disabled.",
      0);
}

// Lists providers or filters as name and GUID. `empty_text` is shown for an empty list and for
// data that is not an array; data the bundle lacks gets its own note first.
void SummaryTab::add_provider_table(const Value& entries, const QString& empty_text) {
  if (report::is_not_in_bundle(entries)) {
    add_empty_note(not_in_bundle(), 10);
    return;
  }
  if (is_empty(entries) || !entries.is_array()) {
    add_empty_note(empty_text, 10);
    return;
  }
  std::vector<QStringList> rows;
  for (const Value& entry : entries) {
    QString name = shown(entry, "name", "");
    // Entries flagged as Sorrel's own are marked in the name itself, so the table needs no extra
    // column.
    if (flag(entry, "is_sorrel")) name = "\U0001F510 " + name + " (Sorrel)";
    rows.push_back({name, shown(entry, "guid", "")});
  }
  create_table({"Name", "GUID"}, rows, {320, 350}, {1});
}

// Draws the counts, the conflict result, a note on the limits of the check, and then the two full
// lists. The number of conflicts decides between the warning panel and the plain result card.
void SummaryTab::render_cred_providers(const Value& data) {
  clear_content();
  highlight_section("cred_providers");
  create_section_header("Credential Providers", "\U0001F511");
  const Value providers = section_of(data, "cred_providers");
  const Value conflicts = value_or(providers, "conflicts", Value::array());
  // The array test matters because the JSON `size()` of a lone string is 1, which would count as a
  // conflict.
  const std::size_t conflict_count = conflicts.is_array() ? conflicts.size() : 0;
  // The totals are shown as recorded, not counted from the lists below. Missing conflict data
  // shows the bundle marker, because a 0 would read as a finding.
  create_info_card("Summary", {{"Total Providers", shown(providers, "total", "0")},
                               {"Total Filters", shown(providers, "filters", "0")},
                               {"Potential Conflicts",
                                missing(providers, "conflicts") ? not_in_bundle() : QString::number(conflict_count)}});

  if (conflict_count > 0) {
    // Yields the coloured panel and the layout its labels go into. The labels take the panel as
    // parent, and the filled panel is handed to `add_spaced_block` last.
    auto [panel, column] = SummaryTab::create_panel("conflictPanel", "#f8d7da");
    auto* title = new QLabel("\u26a0\ufe0f Potential Conflicts Detected", panel);
    QFont title_font = title->font();
    title_font.setPixelSize(14);
    title_font.setBold(true);
    title->setFont(title_font);
    title->setStyleSheet("color: #721c24;");
    title->setContentsMargins(15, 10, 15, 5);
    column->addWidget(title);
    for (const Value& conflict : conflicts) {
      auto* name = new QLabel("\u2022 " + shown(conflict, "name", ""), panel);
      name->setObjectName("conflictName");
      name->setStyleSheet("color: #721c24;");
      name->setContentsMargins(20, 1, 20, 1);
      column->addWidget(name);
      auto* guid = new QLabel("  GUID: " + shown(conflict, "guid", ""), panel);
      guid->setObjectName("conflictGuid");
      QFont small = guid->font();
      small.setPixelSize(11);
      guid->setFont(small);
      guid->setStyleSheet("color: #856404;");
      guid->setContentsMargins(20, 0, 20, 5);
      column->addWidget(guid);
    }
    auto* spacer = new QLabel(panel);
    spacer->setContentsMargins(0, 3, 0, 3);
    column->addWidget(spacer);
    add_spaced_block(panel, 10);
  } else {
    // Reached with no conflicts counted, so the row still has to tell a check that found none from
    // data the bundle lacks.
    create_info_card("Conflict Analysis",
                     {{"Result", missing(providers, "conflicts") ? not_in_bundle() : "No known conflicts detected"}});
  }

  create_note_panel(
      "\u2139\ufe0f Note: This tool only detects known conflicting credential providers. The absence of detected "
      "conflicts does not guarantee compatibility. Other third-party providers may still cause issues with Sorrel.",
      550);

  create_section_header("All Credential Providers", "\U0001F4CB");
  // A list absent from the data becomes an empty array, so `add_provider_table` answers with the
  // text given here. The filters below work the same way.
  add_provider_table(value_or(providers, "all_providers", Value::array()), "No credential providers found");
  create_section_header("All Credential Provider Filters", "\U0001F50D");
  add_provider_table(value_or(providers, "all_filters", Value::array()), "No credential provider filters found");
}

// Draws one table of policy names and values. Each value is read from the `value` key of its
// entry, the same shape the registry table expects, but without a type column.
void SummaryTab::render_policy(const Value& data) {
  clear_content();
  highlight_section("policy_info");
  create_section_header("Windows Policy Settings", "\u2699\ufe0f");
  const Value policy = section_of(data, "policy_info");
  // Row names come from object keys, so anything but a non-empty object gets the note and ends the
  // page before a table is made.
  if (is_empty(policy) || !policy.is_object()) {
    add_empty_note("No policy settings found", 20);
    return;
  }
  std::vector<QStringList> rows;
  for (const auto& [name, entry] : policy.items()) rows.push_back({q(name), shown(entry, "value", "N/A")});
  create_table({"Policy", "Value"}, rows, {250, 200});
}

}  // namespace sorrel
