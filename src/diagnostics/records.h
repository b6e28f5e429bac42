#pragma once

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace sorrel {

// A record value: text, signed or unsigned whole number, flag, null, list of texts, bytes
// (binary_t) or a nested record. Keys keep their insertion order; an absent key means "default".
using Value = nlohmann::ordered_json;

// The Collect tab's options, taken once when a run starts.
struct CollectionParams {
  std::string output_path;
  bool export_tls = true;
  bool collect_sorrel_logs = true;
  bool export_app_logs = true;
  bool export_sec_logs = true;
  std::string time_value = "1";
  std::string time_unit = "Hour(s)";  // "Hour(s)" or "Day(s)"
  // Opt-in: personal data replaced by tokens, event logs left out, the token map beside the archive.
  bool redact = false;
  // Set only by a recorded reproduction: the run folder it made at its start (holding its network
  // trace), and the moment from which the logs are taken instead of `time_value` and `time_unit`.
  std::string run_folder_name;
  std::optional<std::chrono::system_clock::time_point> window_start;
};

// Built by the run after its last gathering step for the support-log writer.
struct ReportData {
  Value sorrel_info = Value::object();
  Value system_info = Value::object();
  Value security_info = Value::object();
  Value bluetooth_info = Value::object();
  Value time_sync = Value::object();
  Value registry_info = Value::object();
  Value cred_providers = Value::object();
  Value network_info = Value::object();
  Value connectivity = Value::object();
  Value policy_info = Value::object();
  Value tls_info = Value::object();  // empty when TLS was not collected
  bool export_app_logs = false;
  bool export_sec_logs = false;
  bool sorrel_log_copied = false;
  bool app_log_exported = false;
  bool sec_log_exported = false;
};

// {"value": ..., "type": n}
Value make_registry_value_entry(Value value, std::uint32_t type);
// {"guid", "name", "is_sorrel"}
Value make_provider_entry(const std::string& guid, const std::string& name, bool is_sorrel);
// {"guid", "name", "reason"}
Value make_conflict_entry(const std::string& guid, const std::string& name, const std::string& reason);

// `record[key]` when present, else `fallback` (a missing key or a record that is not a mapping).
Value value_or(const Value& record, const std::string& key, Value fallback);

}  // namespace sorrel
