/*
 * Collects the network section: default route, gateway, adapter, wireless, remote desktop and
 * proxy. The first three form a chain, because the route's next hop and interface index feed the
 * neighbor and adapter queries. A failure in that chain is written to default_route, and the other
 * parts are still collected. Wireless comes from its own query, remote desktop from two registry
 * values and proxy from get_proxy_info.
 */
#include <exception>
#include <string>
#include <utility>

#include "common/text.h"
#include "diagnostics/address_text.h"
#include "diagnostics/command_output.h"
#include "diagnostics/diagnostics_collector.h"
#include "diagnostics/powershell.h"
#include "diagnostics/registry_values.h"

namespace sorrel {
namespace {

// Applies to each command on its own, so the queries of one run can add up to several times this
// limit.
constexpr int NETWORK_QUERY_TIMEOUT_SECONDS = 30;
constexpr const char* TERMINAL_SERVER_KEY = "SYSTEM\\CurrentControlSet\\Control\\Terminal Server";
constexpr const char* RDP_TCP_KEY = "SYSTEM\\CurrentControlSet\\Control\\Terminal Server\\WinStations\\RDP-Tcp";

// Sorting by RouteMetric before taking the first keeps the route with the lowest metric. With
// errors silenced, no route means blank output, which read_step treats as no answer.
constexpr const char* ROUTE_QUERY =
    "Get-NetRoute -DestinationPrefix '0.0.0.0/0' -ErrorAction SilentlyContinue | Sort-Object -Property RouteMetric | "
    "Select-Object -First 1 | ConvertTo-Json";
// Prints '{}' when no adapter matches, which wireless_from recognises. SSID is filled from the
// connection profile's name and is absent when the adapter has no profile.
constexpr const char* WIRELESS_QUERY =
    "$w = Get-NetAdapter | Where-Object { $_.InterfaceType -eq 71 } | Select-Object -First 1; if ($w) {   $out = @{ "
    "Name = $w.Name; State = $w.Status.ToString() };   $p = Get-NetConnectionProfile -InterfaceAlias $w.Name "
    "-ErrorAction SilentlyContinue;   if ($p) { $out.SSID = $p.Name };   $out | ConvertTo-Json } else { '{}' }";

// The text goes between the quotes as it stands, so callers pass only what is_ip_address_text has
// accepted.
std::string neighbor_query(const std::string& next_hop) {
  return "Get-NetNeighbor -IPAddress '" + next_hop +
         "' -ErrorAction SilentlyContinue | Select-Object -First 1 | ConvertTo-Json";
}

std::string adapter_query(std::int64_t interface_index) {
  return "Get-NetAdapter -IfIndex " + std::to_string(interface_index) +
         " -ErrorAction SilentlyContinue | Select-Object -First 1 | ConvertTo-Json";
}

// One step of the route chain: nullopt for blank output, the object read, or a failure message.
struct StepAnswer {
  // False together with an empty error means the command printed nothing, which is not a failure.
  bool answered = false;
  Value object;
  std::string error;
};

// Only the outcome and the output are judged here; the exit code is not consulted, unlike in
// wireless_from.
StepAnswer read_step(const platform::CommandResult& run) {
  StepAnswer answer;
  if (run.outcome != platform::CommandOutcome::exited) {
    answer.error = run.message;
    return answer;
  }
  // Tested before parsing, because blank text is not valid JSON and would otherwise become an
  // error.
  if (is_blank(run.stdout_text)) return answer;
  JsonReading reading = read_json_object(run.stdout_text);
  if (!reading.ok()) {
    answer.error = reading.error;
    return answer;
  }
  answer.answered = true;
  answer.object = std::move(reading.value);
  return answer;
}

// The fields of `source` named in `names` under our keys, each as received or "N/A".
Value pick_fields(const Value& source, std::initializer_list<std::pair<const char*, const char*>> names) {
  Value record = Value::object();
  for (const auto& [ours, theirs] : names) record[ours] = value_or(source, theirs, "N/A");
  return record;
}

Value error_record(const std::string& message) {
  Value record = Value::object();
  record["error"] = message;
  return record;
}

Value wireless_status(const char* status) {
  Value record = Value::object();
  record["Status"] = status;
  return record;
}

// A failed command and unreadable output share one status text, while a missing adapter has its
// own. A successful read returns the query's object unchanged, so its keys are Name, State and
// SSID, not Status.
Value wireless_from(const platform::CommandResult& run) {
  if (run.outcome != platform::CommandOutcome::exited || run.exit_code != 0) {
    return wireless_status("Unable to retrieve wireless info");
  }
  const std::string output = trim(run.stdout_text);
  // Trimming first lets the comparison match "{}" followed by a line break.
  if (output.empty() || output == "{}") return wireless_status("No wireless interfaces found");
  JsonReading reading = read_json_object(output);
  if (!reading.ok()) return wireless_status("Unable to retrieve wireless info");
  // Catches an empty object written in another way, such as "{ }", which the text comparison above
  // lets through.
  if (reading.value.empty()) return wireless_status("No wireless connection");
  // Returning a member of a local would copy it, so the move is spelled out.
  return std::move(reading.value);
}

// True exactly when the value reads as the whole number `expected`; any failure reads as false.
bool registry_number_is(const platform::Registry& registry, const char* path, const char* name, std::int64_t expected) {
  try {
    const auto key = registry.open(platform::RegistryRoot::local_machine, path);
    // An empty optional is unequal to any number, so a value that is not a whole number gives
    // false.
    return whole_number(read_reg_value(*key, name)) == expected;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

Value DiagnosticsCollector::get_network_info() const {
  Value section = Value::object();
  // Every key starts as an empty record, so readers find it even when its step is skipped or gives
  // no answer.
  for (const char* name : {"default_route", "gateway", "adapter", "wireless", "rdp", "proxy"}) {
    section[name] = Value::object();
  }

  // Replaces the whole default_route record, so an error in a later step also removes the route
  // fields already picked.
  const auto fail_route = [&](const std::string& message) { section["default_route"] = error_record(message); };
  const StepAnswer route =
      read_step(run_powershell(*host_.commands, tools_, ROUTE_QUERY, NETWORK_QUERY_TIMEOUT_SECONDS));
  if (!route.error.empty()) {
    fail_route(route.error);
  } else if (route.answered) {
    section["default_route"] = pick_fields(route.object, {{"interface_index", "ifIndex"},
                                                          {"interface_alias", "InterfaceAlias"},
                                                          {"next_hop", "NextHop"},
                                                          {"route_metric", "RouteMetric"}});
    // Set only when the neighbor query fails, to keep the adapter query from running. A blank
    // neighbor answer leaves it false and the chain goes on.
    bool failed = false;
    // Both fields come from outside and go into command text: only an address text and a whole number do.
    const Value next_hop = value_or(route.object, "NextHop", nullptr);
    // A next hop that is not an address text skips the gateway step without an error.
    if (next_hop.is_string() && is_ip_address_text(next_hop.get_ref<const std::string&>())) {
      const StepAnswer neighbor = read_step(run_powershell(
          *host_.commands, tools_, neighbor_query(next_hop.get<std::string>()), NETWORK_QUERY_TIMEOUT_SECONDS));
      if (!neighbor.error.empty()) {
        fail_route(neighbor.error);
        failed = true;
      } else if (neighbor.answered) {
        section["gateway"] = pick_fields(neighbor.object, {{"ip_address", "IPAddress"}, {"state", "State"}});
      }
    }
    // The index may be absent or of another kind; that, or an index of 0, leaves the adapter
    // record empty.
    const std::optional<std::int64_t> interface_index = whole_number(value_or(route.object, "ifIndex", nullptr));
    if (!failed && interface_index && *interface_index != 0) {
      const StepAnswer adapter = read_step(
          run_powershell(*host_.commands, tools_, adapter_query(*interface_index), NETWORK_QUERY_TIMEOUT_SECONDS));
      if (!adapter.error.empty()) {
        // A gateway found in the step before stays in the section; only the route record gives way
        // to the error.
        fail_route(adapter.error);
      } else if (adapter.answered) {
        section["adapter"] = pick_fields(adapter.object, {{"name", "Name"},
                                                          {"description", "InterfaceDescription"},
                                                          {"status", "Status"},
                                                          {"link_speed", "LinkSpeed"}});
      }
    }
  }

  // Runs whatever became of the route chain, so a machine without a default route still reports
  // its wireless state.
  section["wireless"] =
      wireless_from(run_powershell(*host_.commands, tools_, WIRELESS_QUERY, NETWORK_QUERY_TIMEOUT_SECONDS));

  // The registry value says whether connections are denied, so 0 means enabled. An unreadable
  // value reports false, the same as a denied one.
  section["rdp"]["enabled"] = registry_number_is(*host_.registry, TERMINAL_SERVER_KEY, "fDenyTSConnections", 0);
  // Here 1 means enabled, so the expected number is the reverse of the one above.
  section["rdp"]["nla_enabled"] = registry_number_is(*host_.registry, RDP_TCP_KEY, "UserAuthentication", 1);

  section["proxy"] = get_proxy_info();
  return section;
}

}  // namespace sorrel
