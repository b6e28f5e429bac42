#include <chrono>
#include <string>

#include "common/text.h"
#include "diagnostics/clock_skew.h"
#include "diagnostics/command_output.h"
#include "diagnostics/diagnostics_collector.h"
#include "diagnostics/ping_exchange.h"
#include "diagnostics/powershell.h"

namespace sorrel {
namespace {

constexpr int TIME_SERVICE_TIMEOUT_SECONDS = 10;

bool is_unsynchronized_source(const std::string& source) {
  return source.find("Local CMOS Clock") != std::string::npos ||
         source.find("Free-Running System Clock") != std::string::npos;
}

// The API host's `time` from a ping run, or nullopt for anything but a well-formed OK reply.
std::optional<double> api_host_time(const platform::CommandResult& run) {
  if (run.outcome != platform::CommandOutcome::exited || run.exit_code != 0 || is_blank(run.stdout_text)) {
    return std::nullopt;
  }
  const JsonReading reply = read_json_object(run.stdout_text);
  if (!reply.ok() || whole_number(value_or(reply.value, "StatusCode", nullptr)) != 200) return std::nullopt;
  const Value body_field = value_or(reply.value, "Body", "{}");
  if (!body_field.is_string()) return std::nullopt;
  const JsonReading body = read_json_object(body_field.get_ref<const std::string&>());
  if (!body.ok() || value_or(body.value, "stat", nullptr) != "OK") return std::nullopt;
  const Value time = value_or(value_or(body.value, "response", Value::object()), "time", nullptr);
  if (!time.is_number()) return std::nullopt;
  return time.get<double>();
}

// The time service's own verdict, from the "Source:" line of its status.
std::string time_service_status(const platform::CommandResult& run) {
  if (run.outcome != platform::CommandOutcome::exited || run.exit_code != 0 || run.stdout_text.empty()) {
    return "Unable to query";
  }
  std::size_t start = 0;
  while (start <= run.stdout_text.size()) {
    std::size_t end = run.stdout_text.find('\n', start);
    if (end == std::string::npos) end = run.stdout_text.size();
    const std::string_view line(run.stdout_text.data() + start, end - start);
    const std::size_t first = line.find_first_not_of(" \t\f\v");
    if (first != std::string_view::npos && line.substr(first).starts_with("Source:")) {
      const std::string source = trim(line.substr(line.find(':') + 1));
      return is_unsynchronized_source(source) ? "Not Synchronized" : "Synchronized (NTP source only)";
    }
    start = end + 1;
  }
  return "Unable to query";
}

}  // namespace

std::string DiagnosticsCollector::get_time_source() const {
  const auto run = host_.commands->run_hidden(tools_.w32tm, {"/query", "/source"}, TIME_SERVICE_TIMEOUT_SECONDS);
  if (run.outcome != platform::CommandOutcome::exited) return "Unable to query";
  const std::string source = trim(run.stdout_text);
  if (run.exit_code != 0 || source.empty()) return "Unknown";
  return source;
}

Value DiagnosticsCollector::get_time_sync_info() const {
  Value record = Value::object();
  record["time_source"] = get_time_source();
  record["sync_status"] = "Unknown";
  const platform::TimeZoneNames zone = host_.facts->time_zone();
  record["timezone"] = zone.daylight_in_effect ? zone.daylight_name : zone.standard_name;

  if (const auto host = validated_api_host(*this)) {
    const auto run = run_powershell(*host_.commands, tools_, api_time_command(*host), API_TIME_TIMEOUT_SECONDS);
    if (const auto host_time = api_host_time(run)) {
      const double now = std::chrono::duration<double>(clock_().time_since_epoch()).count();
      if (const auto skew = judge_clock_skew(now, *host_time)) {
        record["sync_status"] = skew->sync_status;
        record["time_skew_seconds"] = skew->time_skew_seconds;
      }
    }
  }

  if (record["sync_status"] == "Unknown") {
    record["sync_status"] = time_service_status(
        host_.commands->run_hidden(tools_.w32tm, {"/query", "/status"}, TIME_SERVICE_TIMEOUT_SECONDS));
  }
  return record;
}

}  // namespace sorrel
