#include <stdexcept>

#include "platform/paths.h"
#include "triage/row_readers.h"

namespace sorrel::triage {
namespace {

using nlohmann::json;

std::string text(const json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::optional<bool> flag(const json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_boolean()) return std::nullopt;
  return found->get<bool>();
}

}  // namespace

ComputerRow row_from_outcome(const json& outcome) {
  if (!outcome.is_object() || !outcome.contains("status") || !outcome.contains("computer") ||
      !outcome.contains("steps")) {
    throw std::runtime_error("not an outcome of SorrelSupportCollect");
  }
  ComputerRow row;
  row.computer = text(outcome, "computer");
  row.run_failed = text(outcome, "status") != "complete";
  row.run_error = text(outcome, "error");
  row.archive_name = platform::last_path_component(text(outcome, "archive_path"));
  const auto found = outcome.find("findings");
  if (found == outcome.end() || !found->is_object()) return row;
  const json& findings = *found;
  row.product_installed = flag(findings, "product_installed");
  row.product_version = text(findings, "product_version");
  row.connectivity_status = text(findings, "connectivity_status");
  if (const auto code = findings.find("connectivity_code"); code != findings.end() && code->is_number_integer()) {
    row.connectivity_code = code->get<long long>();
  }
  row.time_sync_status = text(findings, "time_sync_status");
  if (const auto skew = findings.find("clock_skew_seconds"); skew != findings.end() && skew->is_number()) {
    row.clock_skew_seconds = skew->get<double>();
  }
  row.bluetooth_status = text(findings, "bluetooth_status");
  row.bluetooth_meets_requirement = flag(findings, "bluetooth_meets_requirement");
  if (const auto conflicts = findings.find("credential_provider_conflicts");
      conflicts != findings.end() && conflicts->is_array()) {
    for (const json& conflict : *conflicts) {
      if (conflict.is_object()) row.conflicts.push_back(text(conflict, "name"));
    }
  }
  row.tls12_state = text(findings, "tls12_state");
  return row;
}

}  // namespace sorrel::triage
