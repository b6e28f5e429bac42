/*
 * Describes the operating system and three security features, mostly by running PowerShell queries
 * one after another and interpreting what they print. A query that does not finish or prints
 * nothing usable leaves a fixed word such as "N/A" or "Unknown" in its own fields, and the
 * remaining steps still run. The release name comes from the registry, and the computer, user and
 * processor names come from the platform layer.
 */
#include <exception>
#include <string>

#include "common/text.h"
#include "diagnostics/command_output.h"
#include "diagnostics/diagnostics_collector.h"
#include "diagnostics/powershell.h"
#include "diagnostics/registry_values.h"

namespace sorrel {
namespace {

constexpr int OS_QUERY_TIMEOUT_SECONDS = 15;
constexpr int SECURITY_QUERY_TIMEOUT_SECONDS = 30;
constexpr const char* CURRENT_VERSION_KEY = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

constexpr const char* OS_QUERY =
    "Get-CimInstance Win32_OperatingSystem | Select-Object Caption, Version, OSArchitecture | ConvertTo-Json";
// Asks about drive C: only and prints the bare status number that bitlocker_state compares.
constexpr const char* BITLOCKER_QUERY =
    "Get-WmiObject -Namespace 'ROOT\\CIMV2\\Security\\MicrosoftVolumeEncryption' -Class Win32_EncryptableVolume "
    "-Filter \"DriveLetter='C:'\" | Select-Object -ExpandProperty ProtectionStatus";
// Names only the first product returned, even when several are registered.
constexpr const char* ANTIVIRUS_QUERY =
    "Get-CimInstance -Namespace root/SecurityCenter2 -ClassName AntivirusProduct | Select-Object -First 1 "
    "-ExpandProperty displayName";
constexpr const char* TPM_QUERY = "(Get-Tpm).TpmPresent";

bool exited(const platform::CommandResult& run) { return run.outcome == platform::CommandOutcome::exited; }

std::string bitlocker_state(const platform::CommandResult& run) {
  if (!exited(run)) return "Unknown";
  // The printed status is looked at before the error text, so "not supported" matters only when
  // the output is not 0, 1 or 2. The error text is lowercased first, so "Not Supported" is found
  // too.
  const std::string status = trim(run.stdout_text);
  if (status == "0") return "Off";
  if (status == "1") return "On";
  if (status == "2") return "Unknown";
  if (to_lower_ascii(run.stderr_text).find("not supported") != std::string::npos) return "Not Supported";
  return "Unknown";
}

std::string tpm_presence(const platform::CommandResult& run) {
  if (!exited(run)) return "N/A";
  // PowerShell prints a Boolean as "True" or "False" followed by a line end, hence the trimming.
  // Empty output gives "N/A" and not "False", because it says nothing about the TPM.
  const std::string present = to_lower_ascii(trim(run.stdout_text));
  if (present == "true") return "True";
  if (present == "false") return "False";
  return "N/A";
}

}  // namespace

Value DiagnosticsCollector::get_system_info() const {
  std::string caption = "N/A";
  std::string version = "N/A";
  std::string architecture = "N/A";
  const auto run = run_powershell(*host_.commands, tools_, OS_QUERY, OS_QUERY_TIMEOUT_SECONDS);
  // The output is parsed only after a finished run with exit code 0 and some text; otherwise all
  // three fields keep "N/A".
  if (exited(run) && run.exit_code == 0 && !is_blank(run.stdout_text)) {
    const JsonReading os = read_json_object(run.stdout_text);
    if (os.ok()) {
      caption = text_field(os.value, "Caption", "N/A");
      version = text_field(os.value, "Version", "N/A");
      architecture = text_field(os.value, "OSArchitecture", "N/A");
    }
  }

  std::string release = "N/A";
  try {
    const auto key = host_.registry->open(platform::RegistryRoot::local_machine, CURRENT_VERSION_KEY);
    // On a system without this value the result is null, which is not text, so the release stays
    // "N/A".
    const Value display_version = read_reg_value(*key, "DisplayVersion");
    if (display_version.is_string()) release = display_version.get<std::string>();
  } catch (const std::exception&) {
    // The release name is optional; "N/A" stands.
  }

  Value record = Value::object();
  // A typical result is "Microsoft Windows 11 Pro, 23H2". The halves come from separate sources,
  // so one can be "N/A" while the other is known.
  record["os"] = caption + ", " + release;
  record["hostname"] = host_.facts->computer_name();
  record["username"] = host_.facts->environment_variable("USERNAME").value_or("N/A");
  record["build"] = version;
  record["architecture"] = architecture;
  record["processor"] = host_.facts->processor_description();
  return record;
}

Value DiagnosticsCollector::get_security_info() const {
  Value record = Value::object();
  record["bitlocker"] =
      bitlocker_state(run_powershell(*host_.commands, tools_, BITLOCKER_QUERY, SECURITY_QUERY_TIMEOUT_SECONDS));

  record["antivirus"] = "N/A";
  const auto antivirus = run_powershell(*host_.commands, tools_, ANTIVIRUS_QUERY, SECURITY_QUERY_TIMEOUT_SECONDS);
  // Blank output, as when no product is registered, leaves the "N/A" set above.
  if (exited(antivirus) && !trim(antivirus.stdout_text).empty()) record["antivirus"] = trim(antivirus.stdout_text);

  record["tpm_present"] =
      tpm_presence(run_powershell(*host_.commands, tools_, TPM_QUERY, SECURITY_QUERY_TIMEOUT_SECONDS));
  return record;
}

}  // namespace sorrel
