/*
 * Fills the collector's time record with the w32tm source, the time zone name and a clock verdict.
 * The verdict comes first from comparing the local clock with the API host's time, fetched through
 * PowerShell. Only when that yields nothing does w32tm's own status decide.
 */
#include <chrono>
#include <string>

#include "common/text.h"
#include "diagnostics/clock_skew.h"
#include "diagnostics/command_output.h"
#include "diagnostics/diagnostics_collector.h"
#include "diagnostics/ping_exchange.h"
#include "diagnostics/powershell.h"
#include "diagnostics/time_service_text.h"

namespace sorrel {
namespace {

constexpr int TIME_SERVICE_TIMEOUT_SECONDS = 10;

}  // namespace

std::string DiagnosticsCollector::get_time_source() const {
  const auto run = host_.commands->run_hidden(tools_.w32tm, {"/query", "/source"}, TIME_SERVICE_TIMEOUT_SECONDS);
  // A run that did not exit by itself gives "Unable to query"; one that exited with a nonzero code
  // or printed nothing useful gives "Unknown".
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
      // The clock is read after the run has ended, so the time between the host's reply and this
      // line counts toward the skew.
      const double now = std::chrono::duration<double>(clock_().time_since_epoch()).count();
      if (const auto skew = judge_clock_skew(now, *host_time)) {
        record["sync_status"] = skew->sync_status;
        record["time_skew_seconds"] = skew->time_skew_seconds;
      }
    }
  }

  // "Unknown" doubles as the mark that no skew verdict was reached, so the starting text above and
  // this test must change together.
  if (record["sync_status"] == "Unknown") {
    record["sync_status"] = time_service_status(
        host_.commands->run_hidden(tools_.w32tm, {"/query", "/status"}, TIME_SERVICE_TIMEOUT_SECONDS));
  }
  return record;
}

}  // namespace sorrel
