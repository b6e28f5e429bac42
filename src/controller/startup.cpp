/*
 * Decides at start-up whether the process may go on, and shows the error boxes for when it may
 * not. _handle_elevation checks for administrator rights, then tries one elevated relaunch. Only
 * when that is ruled out or fails does it read the UAC policy, which selects the text of the box.
 */
#include "controller/startup.h"

#include <algorithm>
#include <memory>

#include "diagnostics/registry_values.h"

namespace sorrel {
namespace {

constexpr const char* UAC_POLICY_KEY = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";

// The type is checked before the conversion, so a string "0" does not count as zero.
bool is_number_zero(const Value& data) { return data.is_number_integer() && data.get<std::int64_t>() == 0; }

}  // namespace

// Either value being zero is enough.
bool _uac_elevation_blocked(const platform::Registry& registry) {
  try {
    const auto key = registry.open(platform::RegistryRoot::local_machine, UAC_POLICY_KEY);
    if (is_number_zero(read_reg_value(*key, "EnableLUA"))) return true;
    if (is_number_zero(read_reg_value(*key, "ConsentPromptBehaviorUser"))) return true;
  } catch (const std::exception&) {
    // An unreadable policy leads to the general "Run as administrator" text.
    return false;
  }
  return false;
}

std::string elevation_error_text(bool elevation_blocked) {
  if (elevation_blocked) {
    return "This tool requires administrator privileges, but UAC is disabled or configured to block elevation for "
           "standard users on this machine.\n"
           "\n"
           "To run this tool, either:\n"
           "  \u2022 Log in directly as an administrator, or\n"
           "  \u2022 Re-enable UAC and try again.";
  }
  return "Permission denied. This tool requires administrator privileges.\n"
         "\n"
         "Please right-click and select 'Run as administrator'.";
}

void _show_elevation_error(const platform::Host& host, bool elevation_blocked) {
  host.facts->show_error_box(elevation_error_text(elevation_blocked), ELEVATION_ERROR_TITLE);
}

ElevationOutcome _handle_elevation(const platform::Host& host, const std::vector<std::string>& args) {
  if (host.facts->is_user_an_admin()) return ElevationOutcome::go_on;
  const bool relaunched = std::find(args.begin(), args.end(), ELEVATED_REQUEST_FLAG) != args.end();
  // The flag is tested first, so a relaunched process that still lacks rights goes straight to the
  // box instead of starting another one. A successful relaunch skips the box, and this process
  // ends in both cases.
  if (relaunched || !host.facts->relaunch_elevated(ELEVATED_REQUEST_FLAG)) {
    _show_elevation_error(host, _uac_elevation_blocked(*host.registry));
  }
  return ElevationOutcome::end_process;
}

void show_startup_failure(const platform::Host& host, const std::string& reason) {
  host.facts->show_error_box("The support tool could not start.\n\n" + reason, "Sorrel Support Tool");
}

}  // namespace sorrel
