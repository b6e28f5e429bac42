/*
 * Asks PowerShell for one Bluetooth radio and turns its JSON answer into the `bluetooth_info`
 * fields. The record starts out as "no adapter found", and each later step overwrites only what it
 * has learned, so an early return still hands back every field.
 */
#include "diagnostics/bluetooth_versions.h"
#include "diagnostics/command_output.h"
#include "diagnostics/diagnostics_collector.h"
#include "diagnostics/powershell.h"

namespace sorrel {
namespace {

constexpr int BLUETOOTH_QUERY_TIMEOUT_SECONDS = 30;

// Looks first for a present device with status OK that reports an LMP version, then for any
// present device that reports one. Prints nothing when neither search finds a device.
constexpr const char* BLUETOOTH_QUERY =
    "$selectedAdapter = Get-PnpDevice -Class Bluetooth -PresentOnly -ErrorAction SilentlyContinue | Where-Object { "
    "$_.Status -eq 'OK' } | Where-Object { ($_ | Get-PnpDeviceProperty -KeyName "
    "'DEVPKEY_Bluetooth_RadioLmpVersion'   -ErrorAction SilentlyContinue).Data -ne $null } | Select-Object -First "
    "1; if (-not $selectedAdapter) {   $selectedAdapter = Get-PnpDevice -Class Bluetooth -PresentOnly -ErrorAction "
    "SilentlyContinue |   Where-Object { ($_ | Get-PnpDeviceProperty -KeyName 'DEVPKEY_Bluetooth_RadioLmpVersion'  "
    "   -ErrorAction SilentlyContinue).Data -ne $null } | Select-Object -First 1 }; if ($selectedAdapter) {   $lmp = "
    "($selectedAdapter | Get-PnpDeviceProperty -KeyName 'DEVPKEY_Bluetooth_RadioLmpVersion'     -ErrorAction "
    "SilentlyContinue).Data;   [PSCustomObject]@{     FriendlyName = $selectedAdapter.FriendlyName;     Status = "
    "$selectedAdapter.Status.ToString();     LmpVersion = $lmp   } | ConvertTo-Json }";

}  // namespace

Value DiagnosticsCollector::get_bluetooth_info() const {
  Value record = Value::object();
  record["adapter_found"] = false;
  record["adapter_name"] = "N/A";
  record["version"] = "N/A";
  record["status"] = "No Bluetooth adapter found";
  record["meets_requirement"] = false;

  const auto run = run_powershell(*host_.commands, tools_, BLUETOOTH_QUERY, BLUETOOTH_QUERY_TIMEOUT_SECONDS);
  if (run.outcome != platform::CommandOutcome::exited) {
    record["status"] = "Unable to query Bluetooth";
    return record;
  }
  // Blank output with exit code 0 means that no radio was found, so the initial status stands.
  // With another exit code the query itself failed.
  if (is_blank(run.stdout_text)) {
    if (run.exit_code != 0) record["status"] = "Unable to query Bluetooth";
    return record;
  }
  const JsonReading radio = read_json_object(run.stdout_text);
  if (!radio.ok()) {
    record["status"] = "Unable to query Bluetooth";
    return record;
  }

  // From here an adapter counts as found, even if its name, status or version cannot be read.
  record["adapter_found"] = true;
  record["adapter_name"] = text_field(radio.value, "FriendlyName", "N/A");
  record["status"] = text_field(radio.value, "Status", "Unknown");
  const std::optional<std::int64_t> lmp = lmp_version_number(value_or(radio.value, "LmpVersion", nullptr));
  if (lmp) {
    record["version"] = bluetooth_core_version(*lmp);
    record["meets_requirement"] = *lmp >= MIN_SUPPORTED_LMP_VERSION;
  } else {
    // `meets_requirement` keeps its initial false, because an unreadable version cannot be
    // compared with the minimum.
    record["version"] = "Unable to determine";
  }
  return record;
}

}  // namespace sorrel
