/*
 * Rebuilds the Summary's record from the text reports inside a support bundle, with a placeholder
 * text for values that were not found. read_bundle_summary inflates the five entries within byte
 * budgets, keeps a note on those missing, damaged or cut, and hands the texts to
 * summary_from_reports. That function lays out the sections with placeholders, reads the support
 * log over them, and then lets the detail readers fill in the sections whose reports are present.
 * The order matters: unread fields are recognized by comparing them with the placeholder, and
 * references into the record are held while it is filled.
 */
#include "report/bundle_summary.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <utility>

#include "diagnostics/registry_values.h"
#include "report/bundle_report_lines.h"
#include "report/report_wording.h"

namespace sorrel::report {
namespace {

namespace wording = report_wording;
using namespace bundle_lines;

// Budgets by bytes actually inflated, as triage's.
constexpr std::size_t SUPPORT_LOG_BUDGET = std::size_t{64} << 20;
// Applies to each of the four detail reports, so with the log one bundle may inflate up to 64 + 4
// * 16 = 128 MiB of report text.
constexpr std::size_t REPORT_BUDGET = std::size_t{16} << 20;

// The placeholder as a std::string, to be assigned to and compared with both strings and Values.
const std::string MISSING(NOT_IN_BUNDLE);

// The length is tested first, so that line[2] and the substr stay within the line.
bool has_timestamp(std::string_view line) {
  return line.size() >= wording::MESSAGE_TIMESTAMP_LENGTH + wording::MESSAGE_SEPARATOR.size() && line[2] == '/' &&
         line.substr(wording::MESSAGE_TIMESTAMP_LENGTH, wording::MESSAGE_SEPARATOR.size()) ==
             wording::MESSAGE_SEPARATOR;
}

// The message of "03/07/2025 02:05:09 PM - message"; other lines as they are.
std::string_view message_of(std::string_view line) {
  return has_timestamp(line) ? line.substr(wording::MESSAGE_TIMESTAMP_LENGTH + wording::MESSAGE_SEPARATOR.size())
                             : line;
}

// A registry listing's lines: "<name padded> : (<type>)<padded> <value>", the value column after the
// widest type. Types come back as their numbers; an unknown name as 0.
Value registry_from_listing(const std::vector<std::string_view>& lines) {
  struct Row {
    std::string_view name;
    std::string_view type;
    std::size_t paren = 0;
    std::string_view line;
  };
  // Two passes: where the values start depends on the widest type of all rows, so the rows are
  // collected before any value is cut out. The views point into the log's text, which must outlive
  // this call.
  std::vector<Row> rows;
  std::size_t type_width = 0;
  for (const std::string_view line : lines) {
    // The first ": (" that opens a type name ends the name, which may hold ": (" itself.
    std::size_t paren = line.find(": (");
    // Stays npos until a type with its closing parenthesis is found. A ": (" inside the name fails
    // both type tests, and the search moves on to the next one.
    std::size_t close = std::string_view::npos;
    for (; paren != std::string_view::npos; paren = line.find(": (", paren + 1)) {
      const std::string_view rest = line.substr(paren + 3);
      if (rest.starts_with("REG_")) {
        close = line.find(')', paren);
      } else if (rest.starts_with("Unknown(")) {
        // Skips "Unknown(" (8 characters) to find the parenthesis that closes the number; a second
        // one must follow directly to close the type. In "(Unknown(12))" the type is
        // "Unknown(12)".
        close = line.find(')', paren + 3 + 8);
        close = close != std::string_view::npos && close + 1 < line.size() && line[close + 1] == ')'
                    ? close + 1
                    : std::string_view::npos;
      }
      if (close != std::string_view::npos) break;
    }
    // Lines without a complete type, such as blank ones, are not rows.
    if (paren == std::string_view::npos || close == std::string_view::npos) continue;
    std::string_view name = line.substr(0, paren);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    const std::string_view type = line.substr(paren + 3, close - paren - 3);
    // The 4 covers the two parentheses and two columns after them. With "Port : (REG_DWORD)  443"
    // the width is 9 + 4 = 13 and the parenthesis is at 7, so values start at 20; a "(REG_SZ)" row
    // in the same listing starts its value there too.
    type_width = std::max(type_width, type.size() + 4);
    rows.push_back({name, type, paren + 2, line});
  }
  Value entries = Value::object();
  for (const Row& row : rows) {
    std::int64_t type = 0;
    // There is only a lookup from number to name, so the number is found by trying the candidates.
    for (const std::int64_t candidate : {0, 1, 2, 3, 4, 5, 6, 7, 11}) {
      if (get_reg_type_name(candidate) == row.type) type = candidate;
    }
    // atoll stops at the closing parenthesis: "12)" gives 12.
    if (row.type.starts_with("Unknown(")) type = std::atoll(std::string(row.type.substr(8)).c_str());
    // A row with an empty value may end before the value column; the limit keeps substr in range
    // and the value becomes "".
    const std::size_t value_at = std::min(row.paren + type_width, row.line.size());
    Value entry = Value::object();
    entry["value"] = bounded(row.line.substr(value_at));
    entry["type"] = type;
    // When a name occurs twice, the later row replaces the earlier one.
    entries[bounded(row.name)] = std::move(entry);
  }
  return entries;
}

// Turns a time check message into the Summary's wording. An empty result tells the caller that the
// message is not about time sync.
std::string sync_status_of(std::string_view message) {
  if (message.starts_with(wording::TIME_IN_SYNC)) return "Synchronized";
  if (message.starts_with(wording::TIME_OUT_OF_SYNC)) return "Not Synchronized";
  if (message.starts_with(wording::TIME_NTP_ONLY)) return "Synchronized (NTP source only)";
  if (message.starts_with(wording::TIME_UNDETERMINED_OPEN)) {
    const std::string_view rest = message.substr(wording::TIME_UNDETERMINED_OPEN.size());
    // The reason runs to the last closing text, so one that contains the closing text itself stays
    // whole. If the closing text is missing, rfind gives npos and the whole rest is kept.
    return bounded(rest.substr(0, rest.rfind(wording::TIME_UNDETERMINED_CLOSE)));
  }
  return {};
}

// A redacted bundle names its computer "host-" and digits.
bool is_host_token(std::string_view name) {
  constexpr std::string_view prefix = "host-";
  // The size test is needed for "host-" alone, where the search for a non-digit would find nothing
  // and pass. "host-12" is a token, "host-1a" is not.
  return name.size() > prefix.size() && name.starts_with(prefix) &&
         name.find_first_not_of("0123456789", prefix.size()) == std::string_view::npos;
}

// A section with its keys in place from the start, so that a field nobody fills still shows the
// placeholder.
Value missing_fields(std::initializer_list<const char*> keys) {
  Value section = Value::object();
  for (const char* key : keys) section[key] = MISSING;
  return section;
}

// Goes through the log once, line by line, and settles afterwards what needs both registry
// listings: whether the product is installed and which host it uses. The caller must have made
// every section used here, "proxy" included, since the references below are held throughout.
void read_support_log(std::string_view text, BundleSummary& summary) {
  Value& record = summary.record;
  Value& connectivity = record["connectivity"];
  Value& info = record["sorrel_info"];
  Value& system = record["system_info"];
  Value& time = record["time_sync"];
  Value& security = record["security_info"];
  Value& bluetooth = record["bluetooth_info"];
  Value& proxy = record["network_info"]["proxy"];
  std::string value;
  // A listing runs from its heading to the next separator.
  Value* listing_into = nullptr;
  std::vector<std::string_view> listing;
  bool gpo_listing = false;
  // Does nothing outside a listing, so separators elsewhere in the log have no effect. A heading
  // with no rows under it gives an empty object, which is not the same as the placeholder.
  const auto end_listing = [&] {
    if (!listing_into) return;
    *listing_into = registry_from_listing(listing);
    listing_into = nullptr;
    listing.clear();
  };
  // Both stay text until their heading is seen; is_object() below therefore means that the listing
  // was in the log.
  Value gpo = MISSING;
  Value local = MISSING;
  // Makes a setter for one plain field. It keeps a reference to the section, which outlives the
  // table below.
  const auto into = [](Value& section, const char* key) {
    return [&section, key](const std::string& value) { section[key] = value; };
  };
  // "<label>: <value>" lines, each label tried in turn: the first that begins the message takes it.
  const std::pair<std::string_view, std::function<void(const std::string&)>> labelled[] = {
      {wording::CONNECTIVITY_FAILED,
       [&](const std::string& value) {
         connectivity["status"] = "Failed";
         connectivity["error"] = value;
       }},
      {wording::INSTALLED_VERSION,
       [&](const std::string& value) {
         info["version"] = value;
         // Only a real version sets this here. "Not installed" is decided after the loop, because
         // the registry listing may still show otherwise.
         if (value != wording::NOT_INSTALLED) info["installed"] = true;
       }},
      {wording::GPO_DEPLOYED, [&](const std::string& value) { summary.gpo_status = value; }},
      {wording::DEBUG_STATUS, [&](const std::string& value) { summary.debug_status = value; }},
      {wording::HOSTNAME,
       [&](const std::string& value) {
         system["hostname"] = value;
         summary.computer = value;
       }},
      {wording::USERNAME, into(system, "username")},
      {wording::SYSTEM_PROXY, into(proxy, "system_proxy")},
      {wording::BROWSER_PROXY, into(proxy, "browser_proxy")},
      {wording::OS_VERSION, into(system, "os")},
      {wording::OS_BUILD, into(system, "build")},
      {wording::OS_BIT, into(system, "architecture")},
      {wording::BITLOCKER, into(security, "bitlocker")},
      {wording::ANTIVIRUS, into(security, "antivirus")},
      {wording::TPM, into(security, "tpm_present")},
      {wording::TIMEZONE, into(time, "timezone")},
      {wording::BLUETOOTH_ADAPTER,
       [&](const std::string& value) {
         bluetooth["adapter_name"] = value;
         bluetooth["adapter_found"] = value != "N/A";
       }},
      {wording::BLUETOOTH_VERSION, into(bluetooth, "version")},
      {wording::BLUETOOTH_STATUS, into(bluetooth, "status")},
      {wording::BLUETOOTH_REQUIREMENT,
       [&](const std::string& value) { bluetooth["meets_requirement"] = value == "Yes"; }},
      {wording::LAST_LOGON_WAS_SORREL, [&](const std::string& value) { summary.last_logon_was_sorrel = value; }},
      {wording::TIME_SOURCE, into(time, "time_source")},
  };
  for_each_line(text, [&](std::string_view line) {
    // Only the first timestamp is kept: after that the field no longer equals the placeholder.
    if (summary.collected_at == MISSING && has_timestamp(line)) {
      summary.collected_at = std::string(line.substr(0, wording::MESSAGE_TIMESTAMP_LENGTH));
    }
    // Comes before the listing test, or the separator would be stored as a row and the listing
    // would never end.
    if (is_separator(line)) return end_listing();
    if (listing_into) {
      // Rows over the limit are dropped but still consumed, so that they are not taken for
      // messages.
      if (listing.size() < MAX_KEYS) listing.push_back(line);
      return;
    }
    const std::string_view message = message_of(line);
    if (message == wording::CONNECTIVITY_OK) {
      connectivity["status"] = "Connected";
      // Clears the error of an earlier failed check; the last connectivity line in the log
      // decides.
      connectivity["error"] = MISSING;
      return;
    }
    for (const auto& [label, set] : labelled) {
      if (take(message, label, value)) return set(value);
    }
    if (message == wording::REGISTRY_HEADING || message == wording::GPO_REGISTRY_HEADING) {
      gpo_listing = message == wording::GPO_REGISTRY_HEADING;
      listing_into = gpo_listing ? &gpo : &local;
    } else if (const std::string status = sync_status_of(message); !status.empty()) {
      time["sync_status"] = status;
    }
  });
  // The log may end, or be cut, inside a listing; its rows so far still count.
  end_listing();
  if (local.is_object()) {
    record["registry_info"] = local;
    // The product's key is there whenever it holds values, whatever the version says.
    if (!local.empty()) info["installed"] = true;
  }
  // `installed` is a boolean by now only if a version or a registry value proved it. With no
  // version line and no registry values it keeps the placeholder instead of becoming false.
  if (info["version"] == std::string(wording::NOT_INSTALLED) && !info["installed"].is_boolean()) {
    info["installed"] = false;
  }
  summary.gpo_registry = gpo;
  // The API host as the probe resolves it: the GPO key's, else the local one's.
  for (const Value* key : {&gpo, &local}) {
    if (!key->is_object()) continue;
    // A key without "Host", or with an empty one, yields "" and the next key is tried.
    const Value host = value_or(value_or(*key, "Host", Value::object()), "value", "");
    if (host.is_string() && !host.get<std::string>().empty()) {
      info["host"] = host;
      break;
    }
  }
  // "N/A" needs both listings: if one was not in the log, it might have named the host, so the
  // placeholder stays.
  if (gpo.is_object() && local.is_object() && info["host"] == MISSING) info["host"] = "N/A";
}

}  // namespace

// The type is tested first because fields may also be booleans or objects, which hold no string to
// refer to.
bool is_not_in_bundle(const Value& value) {
  return value.is_string() && value.get_ref<const std::string&>() == MISSING;
}

BundleSummary summary_from_reports(const BundleReports& reports) {
  BundleSummary summary;
  summary.computer = MISSING;
  summary.collected_at = MISSING;
  summary.debug_status = MISSING;
  summary.gpo_status = MISSING;
  summary.last_logon_was_sorrel = MISSING;
  Value& record = summary.record;
  // Every section first: a reference into the record stays valid only while no key is added to it.
  for (const char* section :
       {"sorrel_info", "connectivity", "system_info", "time_sync", "security_info", "bluetooth_info", "registry_info",
        "network_info", "cred_providers", "policy_info", "tls_info"}) {
    // The assignments below replace the values of these keys and add none to the record itself.
    record[section] = Value::object();
  }
  record["sorrel_info"] = missing_fields({"installed", "version", "host"});
  record["connectivity"] = missing_fields({"status", "code", "error"});
  record["system_info"] = missing_fields({"hostname", "username", "os", "build", "architecture", "processor"});
  record["time_sync"] = missing_fields({"timezone", "time_source", "sync_status"});
  record["security_info"] = missing_fields({"bitlocker", "antivirus", "tpm_present"});
  record["bluetooth_info"] =
      missing_fields({"adapter_found", "adapter_name", "version", "status", "meets_requirement"});
  record["registry_info"] = MISSING;
  record["network_info"] = Value::object();
  record["network_info"]["proxy"] = missing_fields({"system_proxy", "browser_proxy"});
  summary.gpo_registry = MISSING;
  summary.uac = missing_fields({"user", "admin", "enabled"});
  read_support_log(reports.support_log, summary);
  // Needs the hostname from the log. Without one the placeholder is tested, which is no token, so
  // `redacted` stays false.
  summary.redacted = is_host_token(summary.computer);

  Value& network = record["network_info"];
  network["default_route"] = missing_fields({"interface_index", "interface_alias", "next_hop", "route_metric"});
  network["gateway"] = missing_fields({"ip_address", "state"});
  network["adapter"] = missing_fields({"name", "description", "status", "link_speed"});
  // With the report present, wireless starts empty and holds just what the report lists; without
  // it, a single "Status" field carries the placeholder.
  network["wireless"] = reports.has_network ? Value::object() : missing_fields({"Status"});
  network["rdp"] = missing_fields({"enabled", "nla_enabled"});
  if (reports.has_network) {
    read_network(reports.network, network);
    // The report writes "N/A" for every field of a part the probe found nothing for. A route the
    // probe could not read holds its error, and the live Summary shows its four fields as "N/A".
    for (const char* part : {"gateway", "adapter"}) {
      const Value& fields = network[part];
      // One real value keeps the whole part: "N/A" for both address and state empties the gateway,
      // while an address with the state "N/A" leaves it as read.
      if (std::all_of(fields.begin(), fields.end(), [](const Value& field) { return field == "N/A"; })) {
        network[part] = Value::object();
      }
    }
  }
  if (reports.has_credprov) {
    read_credprov(reports.credprov, record["cred_providers"]);
  } else {
    record["cred_providers"] = missing_fields({"total", "filters", "conflicts", "all_providers", "all_filters"});
  }
  Value& policy = record["policy_info"];
  for (const char* name : {"HideFastUserSwitching", "DontDisplayLastUserName", "EnableLUA",
                           "ConsentPromptBehaviorAdmin", "ConsentPromptBehaviorUser", "DisableCAD"}) {
    // Set before read_policy, so that a policy the report does not mention keeps the placeholder.
    policy[name]["value"] = MISSING;
  }
  if (reports.has_policy) read_policy(reports.policy, policy, summary.uac);
  if (reports.has_tls) {
    read_tls(reports.tls, record["tls_info"]);
  } else {
    record["tls_info"] = MISSING;
  }
  return summary;
}

BundleSummary read_bundle_summary(const Bundle& bundle, std::string_view bundle_name) {
  std::vector<std::string> notes;
  // Returns nothing both for a missing entry and for a damaged one; the note tells them apart. One
  // bad report does not stop the others from being read.
  const auto read = [&](std::string_view name, std::size_t budget) -> std::optional<Bundle::Text> {
    std::optional<Bundle::Text> entry;
    try {
      entry = bundle.read(name, budget);
    } catch (const BundleError& failure) {
      notes.push_back(std::string(name) + " could not be read: " + failure.what());
      return std::nullopt;
    }
    if (!entry) notes.push_back(std::string(name) + " is not in this bundle");
    // A cut entry is still returned, and the part within the budget is parsed as usual.
    if (entry && entry->cut) notes.push_back(cut_note(name, budget));
    return entry;
  };
  const auto support_log = read("SorrelSupport.log", SUPPORT_LOG_BUDGET);
  const auto credprov = read("credprov.txt", REPORT_BUDGET);
  const auto network = read("NetworkSettings.txt", REPORT_BUDGET);
  const auto policy = read("SorrelPolicyAnalysis.txt", REPORT_BUDGET);
  const auto tls = read("TLSSettings.txt", REPORT_BUDGET);
  // Holds views only; the entries read above stay alive until summary_from_reports has returned.
  BundleReports reports;
  // The log has no `has_` flag: a missing one is read as empty text, which leaves its fields at
  // the placeholder.
  if (support_log) reports.support_log = support_log->text;
  if (credprov) reports.credprov = credprov->text;
  if (network) reports.network = network->text;
  if (policy) reports.policy = policy->text;
  if (tls) reports.tls = tls->text;
  reports.has_credprov = credprov.has_value();
  reports.has_network = network.has_value();
  reports.has_policy = policy.has_value();
  reports.has_tls = tls.has_value();
  BundleSummary summary = summary_from_reports(reports);
  summary.bundle_name = shown_entry_name(bundle_name);
  // Added last, since summary_from_reports makes a new summary and knows nothing of the reading.
  summary.notes = std::move(notes);
  return summary;
}

}  // namespace sorrel::report
